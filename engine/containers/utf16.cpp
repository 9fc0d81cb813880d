/*
 * Converts between UTF-16 and UTF-8 by joining or splitting surrogate pairs around the
 * one-code-point helpers of utf8.h. Upper-case folding works on single code units, so
 * equalIgnoringCase compares names of equal length unit by unit.
 */
#include "containers/utf16.h"

#include <cstdint>

#include "containers/utf8.h"

namespace orvane::utf16 {

std::string toUtf8(std::u16string_view text) {
  std::string out;
  // Only a lower bound: each ASCII unit takes one byte, and other units take two to four bytes per
  // code point.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // A high 0xD83D and a low 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // pre-increment consumes the low unit, so the loop does not visit it again.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    utf8::append(out, c);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

std::u16string fromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const long cp = utf8::nextCodePoint(text, i);
    // An ill-formed sequence has already moved i by one byte, so each bad byte yields one U+FFFD.
    const uint32_t c = cp < 0 ? 0xFFFD : static_cast<uint32_t>(cp);
    if (c >= 0x10000) {
      // Splitting 0x1F600: 0xF600 >> 10 = 0x3D gives 0xD83D, and 0xF600 & 0x3FF = 0x200 gives
      // 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

char16_t toUpper(char16_t c) {
  auto odd = [](char16_t x) { return (x & 1) != 0; };
  if (c >= u'a' && c <= u'z') return c - 0x20;
  // Every unit below 0xB5 other than a–z has no upper-case mapping here.
  if (c < 0xB5) return c;
  if (c == 0xB5) return 0x39C;  // micro sign
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // In these ranges the cases alternate in pairs, with the even unit upper (0x101 → 0x100). The
  // ranges 0x139–0x148 and 0x179–0x17E pair the other way round, with the odd unit upper.
  if (c >= 0x100 && c <= 0x12F) return odd(c) ? c - 1 : c;
  if (c == 0x131) return u'I';
  if (c >= 0x132 && c <= 0x137) return odd(c) ? c - 1 : c;
  if (c >= 0x139 && c <= 0x148) return odd(c) ? c : c - 1;
  if (c >= 0x14A && c <= 0x177) return odd(c) ? c - 1 : c;
  if (c >= 0x179 && c <= 0x17E) return odd(c) ? c : c - 1;
  if (c == 0x17F) return u'S';
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return odd(c) ? c - 1 : c;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

bool equalIgnoringCase(std::u16string_view a, std::u16string_view b) {
  // The mapping is one unit to one unit, so names of different lengths can never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (toUpper(a[i]) != toUpper(b[i])) return false;
  }
  return true;
}

}  // namespace orvane::utf16
