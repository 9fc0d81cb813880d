#pragma once
// Writing a workbook as a minimal SpreadsheetML package: values only, no number
// formats, strings in a shared-strings table, deflate-compressed.
#include <cstdint>
#include <vector>

#include "sheet/workbook.h"

namespace orvane::sheet {

// Cells are written at their own positions (recorded ranges are ignored). Sheet names
// lose the characters XML cannot carry, tab and line breaks; cell texts keep them as
// _xHHHH_ escapes. Refuses with SheetError: no sheets; a sheet name that is then empty,
// longer than 31 characters, holds one of \ / ? * [ ], or is already present (compared
// with case); a text longer than 32767 characters. Numbers that are not finite have no
// SpreadsheetML form and are written as the texts "Infinity", "-Infinity" and "NaN".
std::vector<uint8_t> writeXlsx(const Workbook& workbook);

}  // namespace orvane::sheet
