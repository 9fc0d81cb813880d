#pragma once
// What the page needs to draw a workbook as it is formatted, beside the values of the page
// buffer (page_buffer.h): each cell's style index, the formulas, and one JSON text with the
// tables. Little-endian:
//
//   u32 cellCount, u32 jsonBytes, u32 formulaCount, u32 formulaTextBytes
//   u16 × cellCount   style index of each cell, in the page buffer's cell order (cellCount
//                     is 0 when no cell has a style other than 0)
//   (padding to a multiple of 4)
//   formulas          formulaCount × u32 {sheet, row, col, end of its text in the text block}
//   UTF-8 JSON        {"date1904", "styles":[…], "sheets":[{"merges", "cols", "rows",
//                      "defaultColWidth", "defaultRowHeight", "frozen"}]}
//   formula texts     UTF-8, without "=", one after another
//
// Styles carry their number format code and only what differs from the default style
// (see styleJson in sheet_view.cpp); the page turns them into CSS. Formulas stay out of the
// JSON: a workbook may hold tens of thousands, and the page reads the few it shows.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "sheet/workbook.h"

namespace orvane::sheet {

inline constexpr size_t kViewHeaderBytes = 16;

std::vector<uint8_t> encodeSheetView(const Workbook& workbook);

// The JSON part alone: the date system, the styles and each sheet's layout.
nlohmann::json sheetViewJson(const Workbook& workbook);

}  // namespace orvane::sheet
