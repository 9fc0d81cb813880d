#pragma once
// Text helpers of the slide reader and writer: the shared white-space set.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::slides {

// The white space every trim and blank test means: U+0009..U+000D, U+0020, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF.
bool isSlideWhiteSpace(uint32_t codePoint);

// Both ends trimmed of that white space; nothing inside changes.
std::string trimWhiteSpace(std::string_view text);

// Every run of white space becomes one space, and the ends are trimmed.
std::string collapseWhiteSpace(std::string_view text);

}  // namespace orvane::slides
