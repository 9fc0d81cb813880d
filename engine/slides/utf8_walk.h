#pragma once
// Walking UTF-8 text code point by code point. A byte that does not start a well-formed
// sequence (overlong forms, surrogates and values above U+10FFFF included) is one U+FFFD,
// handed on as the bytes of U+FFFD, so what is built from the pieces is valid UTF-8.
#include <string_view>

namespace orvane::slides {

inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Calls fn(codePoint, bytesOfThatCodePoint) for each code point of the text.
template <typename Fn>
void forEachCodePoint(std::string_view text, Fn&& fn) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
      len = 1, c = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4, c = b0 & 0x07, min = 0x10000;
    }
    bool ok = len != 0 && i + len <= n;
    for (std::size_t k = 1; ok && k < len; ++k) {
      auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (b & 0x3F);
    }
    if (ok && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (ok) {
      fn(c, text.substr(i, len));
      i += len;
    } else {
      fn(char32_t{0xFFFD}, kReplacementUtf8);
      i += 1;
    }
  }
}

// The first code point of a text (U+FFFD when malformed, 0 when empty).
inline char32_t decodeOne(std::string_view text) {
  char32_t first = 0;
  bool seen = false;
  forEachCodePoint(text, [&](char32_t c, std::string_view) {
    if (!seen) first = c, seen = true;
  });
  return first;
}

}  // namespace orvane::slides
