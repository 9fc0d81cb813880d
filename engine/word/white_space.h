#pragma once
// The white-space set that every Word text is trimmed by.
#include <string_view>

namespace orvane::word {

bool isTrimmedSpace(char32_t c);

// Removes white space at both ends; nothing inside the text changes.
std::u16string_view trimWhiteSpace(std::u16string_view text);

}  // namespace orvane::word
