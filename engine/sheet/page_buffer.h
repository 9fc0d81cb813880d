#pragma once
// The compact form in which workbooks cross the WebAssembly bridge in both directions:
// one buffer of column arrays instead of one call per cell. Little-endian:
//
//   header   u32 sheetCount, stringCount, cellCount, flags (bit 0: 1904 date system)
//   sheets   per sheet 7 × i32: name (string index), firstRow, firstCol, lastRow,
//            lastCol (the used range, -1 when empty), first cell, cell count
//   strings  u32 × (stringCount + 1) byte offsets into the text block
//   (padding to a multiple of 8)
//   values   f64 × cellCount: the number, the string index, 0/1, or the error code
//   rows     u32 × cellCount
//   cols     u32 × cellCount
//   kinds    u8 × cellCount: 0 number, 1 text, 2 boolean, 3 error, 4 blank
//   text     UTF-8 bytes of all strings
//
// The page decodes it in ui/src/engine/sheet.ts and encodes sheets to write the same way
// (the used range is ignored on that side).
#include <cstdint>
#include <span>
#include <vector>

#include "sheet/workbook.h"

namespace orvane::sheet {

std::vector<uint8_t> encodePageBuffer(const Workbook& workbook);

// Throws SheetError for a buffer that does not hold this form.
Workbook decodePageBuffer(std::span<const uint8_t> buffer);

}  // namespace orvane::sheet
