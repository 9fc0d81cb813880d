#pragma once
// Edits that would leave a workbook inconsistent: a cell inside an array formula other
// than its first, and a table's header cell, whose text is also the column's name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/workbook.h"
#include "sheet/xlsx_patcher.h"

namespace orvane::sheet {

// The ranges of the array formulas in a worksheet part's text.
std::vector<Range> arrayFormulaRanges(std::string_view worksheetXml);

// Throws SheetError when (row, col) lies in one of `arrays` but is not its first cell:
// a part of an array cannot change on its own.
void refuseArrayPart(const std::vector<Range>& arrays, uint32_t row, uint32_t col);

// A table part's text with each column whose header cell `patch` edits renamed after the
// new text, and those edits turned into that text (a header holds text); nothing when no
// header cell is edited. Throws SheetError when a header would be left empty, would hold
// a formula, or would repeat another column's name.
struct RenamedTable {
  std::string xml;
  std::string displayName;  // the name formulas use for the table
};
std::optional<RenamedTable> renameEditedHeaders(std::string_view tableXml, WorksheetPatch& patch);

}  // namespace orvane::sheet
