/*
 * Holds the slide white-space set and two UTF-8 helpers built on it, trimming and collapsing,
 * which both walk the text one code point at a time through decodeAt.
 */
#include "slides/slide_text.h"

#include "text/text_codec.h"

namespace orvane::slides {
namespace {

// The code point at `pos` and its length; a byte that does not start a well-formed
// sequence reads as `kBad` with length 1.
constexpr uint32_t kBad = 0xFFFFFFFF;

uint32_t decodeAt(std::string_view text, size_t& pos) {
  const size_t start = pos;
  const uint32_t cp = text::nextCodePoint(text, pos);
  // nextCodePoint yields U+FFFD both for malformed bytes and for a real encoded U+FFFD. Only the
  // latter starts with EF BF BD, so malformed bytes become kBad, are never white space, and are
  // kept as text.
  if (cp == 0xFFFD && text.substr(start, 3) != "\xEF\xBF\xBD") return kBad;
  return cp;
}

}  // namespace

bool isSlideWhiteSpace(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

std::string trimWhiteSpace(std::string_view text) {
  size_t begin = text.size(), end = 0;
  for (size_t pos = 0; pos < text.size();) {
    const size_t at = pos;
    if (!isSlideWhiteSpace(decodeAt(text, pos))) {
      // begin marks the first non-white code point and end the byte after the last one. Text that
      // is all white leaves begin == size and end == 0, which gives an empty result.
      if (begin == text.size()) begin = at;
      end = pos;
    }
  }
  return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::string collapseWhiteSpace(std::string_view text) {
  std::string out;
  bool pendingSpace = false;
  for (size_t pos = 0; pos < text.size();) {
    const size_t at = pos;
    if (isSlideWhiteSpace(decodeAt(text, pos))) {
      // A pending space is set only after some text has been kept, so leading runs vanish and a
      // trailing run is never written. For example, " a \t b " gives "a b".
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    out.append(text.substr(at, pos - at));
  }
  return out;
}

}  // namespace orvane::slides
