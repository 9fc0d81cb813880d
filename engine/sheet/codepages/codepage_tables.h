#pragma once
// Decode tables of the Windows code pages, generated at build time (make_tables.py).
#include <cstddef>
#include <cstdint>

namespace orvane::sheet::codepages {

inline constexpr uint8_t kTrailFirst = 0x40, kTrailLast = 0xFE;

struct CodePageTable {
  uint16_t codePage;
  // Bytes 0x80–0xFF alone: their code point, 0 where none (or a lead byte).
  const uint16_t* high;
  // Double-byte pages: for each byte 0x80–0xFF its 1-based row in `pairs` when it leads
  // a two-byte character, else 0; a row holds the code points of trails 0x40–0xFE.
  const uint8_t* rows;
  const uint16_t* pairs;
};

extern const CodePageTable kTables[];
extern const size_t kTableCount;

}  // namespace orvane::sheet::codepages
