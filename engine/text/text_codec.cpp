#include "text/text_codec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "containers/utf8.h"

namespace orvane::text {

void appendUtf8(std::string& out, uint32_t cp) { utf8::append(out, cp); }

void Utf16Decoder::push(uint16_t unit) {
  if (pendingHigh_) {
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      appendUtf8(out_, 0x10000 + ((uint32_t(pendingHigh_) - 0xD800) << 10) + (unit - 0xDC00));
      pendingHigh_ = 0;
      return;
    }
    appendUtf8(out_, 0xFFFD);
    pendingHigh_ = 0;
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    pendingHigh_ = unit;
  } else {
    appendUtf8(out_, unit);  // a lone low surrogate becomes U+FFFD there
  }
}

void Utf16Decoder::finish() {
  if (pendingHigh_) appendUtf8(out_, 0xFFFD);
  pendingHigh_ = 0;
}

uint32_t nextCodePoint(std::string_view s, size_t& pos) {
  const long cp = utf8::nextCodePoint(s, pos);
  return cp < 0 ? 0xFFFD : static_cast<uint32_t>(cp);
}

size_t utf16Length(std::string_view s) {
  size_t units = 0;
  for (size_t pos = 0; pos < s.size();) {
    if (static_cast<uint8_t>(s[pos]) < 0x80) {
      ++pos, ++units;
      continue;
    }
    units += nextCodePoint(s, pos) >= 0x10000 ? 2 : 1;
  }
  return units;
}

namespace {

// Integers up to 2^53 print exactly as themselves; most workbook numbers are such.
bool appendSmallInteger(std::string& out, double value) {
  if (!(std::fabs(value) < 9007199254740992.0) || value != std::trunc(value)) return false;
  if (value == 0 && std::signbit(value)) {
    out += '0';  // "-0" is no number text a workbook wants
    return true;
  }
  char buf[24];
  int64_t n = static_cast<int64_t>(value);
  bool negative = n < 0;
  uint64_t u = negative ? uint64_t(-n) : uint64_t(n);
  char* end = buf + sizeof buf;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (negative) *--p = '-';
  if (end - p > 21) return false;  // 1e21 and beyond use exponent form
  out.append(p, end);
  return true;
}

// "%.17g"-style output to "1e+21" / "1.5e-7" form.
void appendGeneral(std::string& out, double value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
#else
  // Without a shortest-form formatter: the fewest significant digits that read back.
  char buf[40];
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  std::string_view text(buf);
#endif
  // Normalise the exponent to "e+21" / "e-7": no leading zeros, sign always written.
  auto e = text.find_first_of("eE");
  if (e == std::string_view::npos) {
    out += text;
    return;
  }
  out += text.substr(0, e);
  out += 'e';
  size_t i = e + 1;
  char sign = '+';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++];
  while (i + 1 < text.size() && text[i] == '0') ++i;
  out += sign;
  out += text.substr(i);
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Numbers with a few decimals ("12.5", "0.07"): the fewest decimals k for which the
// integer round(value × 10^k), divided by 10^k, gives the value back. The division is
// correctly rounded, so the text reads back exactly; much faster than formatting.
bool appendFewDecimals(std::string& out, double value) {
  for (int k = 1; k <= 8; ++k) {
    double scaled = std::round(value * kPow10[k]);
    if (!(std::fabs(scaled) < 9007199254740992.0)) return false;
    if (scaled / kPow10[k] != value) continue;
    if (std::fabs(value) < 1e-6) return false;  // exponent form wanted
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    uint64_t u = static_cast<uint64_t>(std::fabs(scaled));
    for (int i = 0; i < k; ++i, u /= 10) *--p = static_cast<char>('0' + u % 10);
    // Decimals that are all zeros cannot occur: k would have been smaller.
    *--p = '.';
    do {
      *--p = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (value < 0) *--p = '-';
    // Trailing zeros of the decimals cannot occur either, for the same reason.
    out.append(p, end);
    return true;
  }
  return false;
}

}  // namespace

void appendNumberText(std::string& out, double value) {
  if (appendSmallInteger(out, value)) return;
  if (appendFewDecimals(out, value)) return;
  double magnitude = std::fabs(value);
  if (magnitude >= 1e-6 && magnitude < 1e21) {
    // Plain notation wanted; the general form may still choose an exponent (1e-5).
    std::string general;
    appendGeneral(general, value);
    auto e = general.find('e');
    if (e == std::string::npos) {
      out += general;
      return;
    }
    // Expand "d.ddde±x" into plain digits.
    bool negative = general[0] == '-';
    std::string mantissa = general.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    int exponent = std::atoi(general.c_str() + e + 1);
    std::string digits;
    int pointAt = static_cast<int>(mantissa.size());
    for (size_t i = 0; i < mantissa.size(); ++i) {
      if (mantissa[i] == '.') {
        pointAt = static_cast<int>(i);
      } else {
        digits += mantissa[i];
      }
    }
    pointAt += exponent;
    if (negative) out += '-';
    if (pointAt <= 0) {
      out += "0.";
      out.append(static_cast<size_t>(-pointAt), '0');
      out += digits;
    } else if (pointAt >= static_cast<int>(digits.size())) {
      out += digits;
      out.append(static_cast<size_t>(pointAt) - digits.size(), '0');
    } else {
      out += digits.substr(0, static_cast<size_t>(pointAt));
      out += '.';
      out += digits.substr(static_cast<size_t>(pointAt));
    }
    return;
  }
  appendGeneral(out, value);
}

std::string shortestNumberText(double value) {
  std::string out;
  appendNumberText(out, value);
  return out;
}

std::string_view nonFiniteText(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

std::optional<double> parseNumber(std::string_view text) {
  // Trim the white space XML may leave around a value.
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  if (text.empty() || text.size() > 64) return std::nullopt;
  // Fast path: plain integers of up to 15 digits are exact.
  {
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') negative = text[0] == '-', i = 1;
    if (i < text.size() && text.size() - i <= 15) {
      int64_t n = 0;
      size_t j = i;
      for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) n = n * 10 + (text[j] - '0');
      if (j == text.size() && j > i) return negative ? -double(n) : double(n);
    }
  }
  // Fast path: up to 15 significant digits and a few decimals, no exponent. Both the
  // integer and the power of ten are exact doubles, so one division rounds correctly.
  {
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') negative = text[0] == '-', i = 1;
    uint64_t digits = 0;
    int count = 0, decimals = -1;
    bool plain = i < text.size();
    for (; i < text.size(); ++i) {
      char c = text[i];
      if (c == '.' && decimals < 0) {
        decimals = 0;
      } else if (c >= '0' && c <= '9') {
        digits = digits * 10 + uint64_t(c - '0');
        if (digits) ++count;  // leading zeros do not count
        if (decimals >= 0) ++decimals;
      } else {
        plain = false;
        break;
      }
    }
    if (plain && count <= 15 && decimals >= 1 && decimals <= 22 &&
        text.size() > (negative ? 2u : 1u)) {
      double v = double(digits) / kPow10[decimals];
      return negative ? -v : v;
    }
  }
  // Only the characters of a decimal numeral; strtod would also take "inf", "0x1p3", …
  for (char ch : text) {
    if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == 'e' || ch == 'E' || ch == '+' ||
          ch == '-'))
      return std::nullopt;
  }
  char buf[65];
  std::memcpy(buf, text.data(), text.size());
  buf[text.size()] = '\0';
  char* end = nullptr;
  double v = std::strtod(buf, &end);
  if (end != buf + text.size()) return std::nullopt;
  return v;
}

}  // namespace orvane::text
