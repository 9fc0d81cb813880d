#pragma once
// What the page needs to draw a workbook as it is formatted, beside the values of the page
// buffer (page_buffer.h): each cell's style index, and one JSON text with the tables.
// Little-endian:
//
//   u32 cellCount, u32 jsonBytes
//   u16 × cellCount   style index of each cell, in the page buffer's cell order (cellCount
//                     is 0 when no cell has a style other than 0)
//   (padding to a multiple of 4)
//   UTF-8 JSON        {"date1904", "styles":[…], "sheets":[{"merges", "cols", "rows",
//                      "defaultColWidth", "defaultRowHeight", "frozen", "formulas"}]}
//
// Styles carry their number format code and only what differs from the default style
// (see styleJson in sheet_view.cpp); the page turns them into CSS.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "sheet/workbook.h"

namespace orvane::sheet {

std::vector<uint8_t> encodeSheetView(const Workbook& workbook);

// The JSON part alone: the date system, the styles and each sheet's layout and formulas.
nlohmann::json sheetViewJson(const Workbook& workbook);

}  // namespace orvane::sheet
