#pragma once
// The character filter of the legacy reader: field instructions and control characters
// out, field results in.
#include <string>
#include <string_view>

namespace orvane::word {

// Keeps a character only while every open field has reached its separator, so nested
// fields show their results and never their instructions. Line and page breaks (U+000B,
// U+000C) become "\n", a non-breaking hyphen (U+001E) becomes "-", tab stays, every other
// control character goes.
std::u16string stripFieldCodes(std::u16string_view text);

}  // namespace orvane::word
