#pragma once
// Paragraph boundaries and table marks of a Word 97-2003 document, from its paragraph
// property pages (PAPX FKPs).
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::word {

// One paragraph listed in the pages: stream offsets [fcA, fcB) of its characters.
struct ParagraphRun {
  uint32_t fcA = 0;
  uint32_t fcB = 0;
  bool fTtp = false;               // ends a table row
  bool inTable = false;            // lies in a table cell
  uint16_t istd = 0;               // paragraph style
  std::span<const uint8_t> sprms;  // its property modifiers, inside the WordDocument stream
};

// The runs of the PlcBtePapx at [fcPlcfBtePapx, + lcbPlcfBtePapx) of the table stream,
// sorted by offset. Empty runs and runs that repeat or overlap an earlier one are left
// out, so every stream offset belongs to at most one run. Malformed pages give no runs.
std::vector<ParagraphRun> readParagraphRuns(std::span<const uint8_t> wordDocument,
                                            std::span<const uint8_t> table, uint32_t fcPlcfBtePapx,
                                            uint32_t lcbPlcfBtePapx);

}  // namespace orvane::word
