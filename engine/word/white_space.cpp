#include "word/white_space.h"

namespace orvane::word {

bool isTrimmedSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

std::u16string_view trimWhiteSpace(std::u16string_view text) {
  // Every character of the set lies in the Basic Multilingual Plane, so code units do.
  std::size_t begin = 0, end = text.size();
  while (begin < end && isTrimmedSpace(text[begin])) ++begin;
  while (end > begin && isTrimmedSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace orvane::word
