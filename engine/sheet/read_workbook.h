#pragma once
// Reading a workbook from its bytes; the format is told by content, never by name.
#include <cstdint>
#include <vector>

#include "sheet/workbook.h"

namespace orvane::sheet {

// A ZIP package is read as SpreadsheetML, a compound file as a BIFF8 workbook. Throws
// SheetError (or the containers' ContainerError) with a message for the user.
Workbook readWorkbook(std::vector<uint8_t> bytes);

}  // namespace orvane::sheet
