/*
 * Formats a double for drawings by rounding it to thousandths in integer arithmetic, so no printf
 * is needed.
 */
#pragma once
// Numbers in drawings: three decimals, trailing zeros left out, never "nan" or "-0".
#include <algorithm>
#include <cmath>
#include <string>

namespace orvane::slides {

inline std::string svgNumber(double v) {
  if (!std::isfinite(v)) return "0";
  long long thousandths = std::llround(std::clamp(v, -1e9, 1e9) * 1000);
  std::string s;
  if (thousandths < 0) s += '-', thousandths = -thousandths;
  s += std::to_string(thousandths / 1000);
  // For example, -2.5004 rounds to -2500 thousandths and prints "-2"; the fraction 500 gives the
  // digits "500", which are trimmed to "5", making "-2.5".
  if (int frac = static_cast<int>(thousandths % 1000); frac != 0) {
    char digits[4] = {static_cast<char>('0' + frac / 100), static_cast<char>('0' + frac / 10 % 10),
                      static_cast<char>('0' + frac % 10), 0};
    int len = 3;
    while (digits[len - 1] == '0') --len;
    s += '.';
    s.append(digits, len);
  }
  if (s == "-0") s = "0";
  return s;
}

}  // namespace orvane::slides
