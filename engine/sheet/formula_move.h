#pragma once
// Moving an A1 formula text to another cell, as a shared formula's text is meant for each
// cell it covers: relative references move with the cell, absolute ones ($A$1) stay.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::sheet {

// `text` moved by rowOffset rows and colOffset columns. References moved off the grid
// become #REF!. Strings, quoted sheet names, function names and structured references
// are left as they are.
std::string moveFormula(std::string_view text, int64_t rowOffset, int64_t colOffset);

}  // namespace orvane::sheet
