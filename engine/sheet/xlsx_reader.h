#pragma once
// SpreadsheetML (.xlsx) reading: the workbook part found through the package
// relationships, its sheets in order, shared strings and cell values.
#include <cstdint>
#include <string_view>

#include "containers/zip_package.h"
#include "sheet/workbook.h"

namespace orvane::sheet {

Workbook readXlsx(const zip::Package& package);

// The part parsers, exposed for tests and fuzzing. Shared strings are appended to
// `workbook.strings`; a worksheet's shared-string index i refers to
// workbook.strings[i] when i < sharedCount.
void parseSharedStrings(std::string_view xml, Workbook& workbook);
void parseWorksheet(std::string_view xml, uint32_t sharedCount, Workbook& workbook, Sheet& sheet);

// Undoes the _xHHHH_ escapes SpreadsheetML uses for characters XML cannot carry.
void decodeOoxmlEscapes(std::string& text);

}  // namespace orvane::sheet
