#pragma once
// Writing a workbook as a minimal SpreadsheetML package: values only, no number
// formats, strings in a shared-strings table, deflate-compressed.
#include <cstdint>
#include <string>
#include <string_view>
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

// Text content of a string item: XML escapes, ill-formed UTF-8 replaced, and the
// characters XML cannot carry (and CR, which XML would fold) as _xHHHH_, with a literal
// "_xHHHH_" protected by escaping its underscore. Returns the length in UTF-16 units.
size_t appendCellText(std::string& out, std::string_view text);

}  // namespace orvane::sheet
