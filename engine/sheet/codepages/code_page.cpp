/*
 * Decodes single- and double-byte code-page text to UTF-8 using the generated tables, falling back
 * to the 1252 table for code pages without one.
 */
#include "sheet/codepages/code_page.h"

#include "sheet/codepages/codepage_tables.h"
#include "text/text_codec.h"

namespace orvane::sheet {

namespace {

// An exact match is returned as soon as it is found. Otherwise the scan goes through the whole
// list so that it can return the 1252 table.
const codepages::CodePageTable* tableFor(uint16_t codePage) {
  const codepages::CodePageTable* fallback = nullptr;
  for (size_t i = 0; i < codepages::kTableCount; ++i) {
    if (codepages::kTables[i].codePage == codePage) return &codepages::kTables[i];
    if (codepages::kTables[i].codePage == 1252) fallback = &codepages::kTables[i];
  }
  return fallback;
}

}  // namespace

// A record value without a table maps to 1252, so appendCodePageText always receives a page that
// has a table.
uint16_t codePageFromRecord(uint16_t value) {
  switch (value) {
    case 0x8000:  // Apple Roman, as Excel for the Macintosh records it
      return 10000;
    case 0x8001:  // Windows ANSI
    case 367:     // ASCII
      return 1252;
    default:
      for (size_t i = 0; i < codepages::kTableCount; ++i) {
        if (codepages::kTables[i].codePage == value) return value;
      }
      return 1252;
  }
}

void appendCodePageText(std::string& out, std::span<const uint8_t> bytes, uint16_t codePage) {
  const codepages::CodePageTable* table = tableFor(codePage);
  constexpr uint32_t kReplacement = 0xFFFD;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = bytes[i];
    if (b < 0x80) {
      out += char(b);
      continue;
    }
    // Single-byte pages have no `rows`, so every high byte is looked up in `high`; unmapped bytes
    // (a 0 entry) become U+FFFD.
    const uint8_t row = table->rows ? table->rows[b - 0x80] : 0;
    if (row == 0) {
      const uint16_t cp = table->high[b - 0x80];
      text::appendUtf8(out, cp ? cp : kReplacement);
      continue;
    }
    // A lead byte: its trail decides; a trail outside the range is read on its own.
    if (i + 1 >= bytes.size()) {
      text::appendUtf8(out, kReplacement);
      continue;
    }
    const uint8_t trail = bytes[i + 1];
    // A bad trail is not consumed: the replacement stands for the lead byte, and the trail is
    // decoded on the next pass as a character of its own.
    if (trail < codepages::kTrailFirst || trail > codepages::kTrailLast) {
      text::appendUtf8(out, kReplacement);
      continue;
    }
    // Each row holds 191 trails (0x40–0xFE). For example, row 2 with trail 0x41 reads pairs[191 +
    // 1].
    const size_t width = codepages::kTrailLast - codepages::kTrailFirst + 1;
    const uint16_t cp = table->pairs[(row - 1) * width + (trail - codepages::kTrailFirst)];
    text::appendUtf8(out, cp ? cp : kReplacement);
    ++i;
  }
}

}  // namespace orvane::sheet
