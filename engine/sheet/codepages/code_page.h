#pragma once
// Text in a Windows code page, as legacy workbooks before BIFF8 store it, to UTF-8.
#include <cstdint>
#include <span>
#include <string>

namespace orvane::sheet {

// The code page a CODEPAGE record value stands for: 1252 for values no table covers
// (and for the ASCII and "Windows ANSI" aliases), 10000 for Apple Roman.
uint16_t codePageFromRecord(uint16_t value);

// Appends `bytes`, text in `codePage`, as UTF-8. Byte values the page does not map, and
// a lead byte without its trail, become U+FFFD. Code pages without a table read as 1252.
void appendCodePageText(std::string& out, std::span<const uint8_t> bytes, uint16_t codePage);

}  // namespace orvane::sheet
