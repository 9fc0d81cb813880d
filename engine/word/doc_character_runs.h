#pragma once
// Character property runs of a Word 97-2003 document, from its character property pages
// (CHPX FKPs).
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::word {

// Stream offsets [fcA, fcB) of characters sharing one group of property modifiers
// (inside the WordDocument stream; empty for default properties).
struct CharacterRun {
  uint32_t fcA = 0;
  uint32_t fcB = 0;
  std::span<const uint8_t> sprms;
};

// The runs of the PlcBteChpx at [fc, fc + lcb) of the table stream, sorted by offset,
// without empty or overlapping runs. Malformed pages give no runs.
std::vector<CharacterRun> readCharacterRuns(std::span<const uint8_t> wordDocument,
                                            std::span<const uint8_t> table, uint32_t fc,
                                            uint32_t lcb);

}  // namespace orvane::word
