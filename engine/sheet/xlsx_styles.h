#pragma once
// The styles part of a SpreadsheetML package: number formats, fonts, fills, borders and
// the cell formats (cellXfs) that combine them, resolved into Workbook::styles.
#include <string_view>

#include "sheet/colors.h"
#include "sheet/workbook.h"

namespace orvane::sheet {

// Fills workbook.styles (at least the default style) and workbook.numberFormats.
void parseStyles(std::string_view xml, const ThemeColors& theme, Workbook& workbook);

}  // namespace orvane::sheet
