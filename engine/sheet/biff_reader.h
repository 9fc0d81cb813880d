#pragma once
// Legacy binary workbooks: BIFF8 (the "Workbook" stream of an .xls compound file) and
// BIFF5 (Excel 5 and 95, usually in a "Book" stream, texts in the workbook's code page).
#include <cstdint>
#include <span>

#include "containers/compound_file.h"
#include "sheet/workbook.h"

namespace orvane::sheet {

// Finds the workbook stream ("Workbook", or "Book" as older writers name it) and reads
// it; refuses encrypted packages and password-protected streams.
Workbook readXls(const cfb::CompoundFile& file);

// Reads a BIFF5 or BIFF8 workbook stream; every record and offset is bounds-checked.
Workbook readBiffStream(std::span<const uint8_t> stream);

}  // namespace orvane::sheet
