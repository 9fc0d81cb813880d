#pragma once
// Moving an A1 formula text to another cell, as filling a formula down or across does:
// relative references move by the offset, absolute parts ($A$1) stay.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::sheet {

// The text of `formula` (without "=") copied `rows` down and `cols` right. A reference
// moved off the grid becomes #REF!. Texts in quotes, quoted sheet names, bracketed
// parts and function names are left as they are.
std::string shiftFormula(std::string_view formula, int64_t rows, int64_t cols);

}  // namespace orvane::sheet
