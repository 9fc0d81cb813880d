#pragma once
// UTF-16 helpers for compound-file entry names.
#include <string>
#include <string_view>

namespace orvane::utf16 {

std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);  // invalid sequences become U+FFFD

// Simple (one-to-one) upper-case mapping of a UTF-16 code unit, as compound files
// compare entry names: Latin, Greek, Cyrillic and full-width Latin letters.
char16_t toUpper(char16_t c);
bool equalIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace orvane::utf16
