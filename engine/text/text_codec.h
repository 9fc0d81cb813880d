#pragma once
// Text helpers shared by the workbook and presentation readers and writers: UTF-16 to
// UTF-8, UTF-8 checks, and numbers to and from their shortest decimal text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::text {

// Appends one code point as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, uint32_t codePoint);

// Decodes UTF-16 code units one at a time, pairing surrogates; a lone surrogate becomes
// U+FFFD.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(std::string& out) : out_(out) {}
  void push(uint16_t unit);
  void finish();  // flushes a pending high surrogate

 private:
  std::string& out_;
  uint16_t pendingHigh_ = 0;
};

// Reads the next code point of UTF-8 text at `pos` and advances past it; an ill-formed
// sequence yields U+FFFD and skips one byte.
uint32_t nextCodePoint(std::string_view text, size_t& pos);

// Length in UTF-16 code units, the unit of the workbook's length limits.
size_t utf16Length(std::string_view utf8);

// The shortest decimal text that reads back as the same double ("0.1", "1e+21",
// "-2.5e-7"). Only for finite values.
std::string shortestNumberText(double value);
// Appends the same text; the writer's hot path.
void appendNumberText(std::string& out, double value);
// "NaN", "Infinity" or "-Infinity": the text a value without a decimal form stands for.
std::string_view nonFiniteText(double value);

// A decimal number as SpreadsheetML stores it ("12", "-1.5E-3"); nothing when the text
// is not one.
std::optional<double> parseNumber(std::string_view text);

}  // namespace orvane::text
