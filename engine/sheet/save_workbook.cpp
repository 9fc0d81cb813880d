#include "sheet/save_workbook.h"

#include <algorithm>
#include <array>

#include "containers/compound_file.h"
#include "sheet/read_workbook.h"
#include "sheet/workbook.h"
#include "sheet/xlsx_patcher.h"
#include "sheet/xlsx_writer.h"

namespace orvane::sheet {

namespace {

bool isCompoundFile(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= cfb::kSignature.size() &&
         std::equal(cfb::kSignature.begin(), cfb::kSignature.end(), bytes.begin());
}

// Applies the edits to a workbook read from an .xls, in edit order.
void applyEdits(Workbook& wb, const std::vector<CellEdit>& edits) {
  for (const CellEdit& e : edits) {
    auto sheet = std::find_if(wb.sheets.begin(), wb.sheets.end(),
                              [&](const Sheet& s) { return s.name == e.sheet; });
    if (sheet == wb.sheets.end())
      throw SheetError("The workbook has no sheet named \"" + e.sheet + "\"");
    auto at = parseCellRef(e.ref);
    if (!at) throw SheetError("\"" + e.ref + "\" is not a cell reference");
    const TypedValue v = interpretEdit(e);
    const auto row = at->row;
    const auto col = static_cast<uint16_t>(at->col);
    std::erase_if(sheet->cells, [&](const Cell& c) { return c.row == row && c.col == col; });
    switch (v.kind) {
      case TypedValue::Kind::Clear:
        break;
      case TypedValue::Kind::Number:
        sheet->cells.push_back(Cell::makeNumber(row, col, v.number));
        break;
      case TypedValue::Kind::Boolean:
        sheet->cells.push_back(Cell::makeBoolean(row, col, v.boolean));
        break;
      case TypedValue::Kind::Text:
      case TypedValue::Kind::Formula:
        sheet->cells.push_back(Cell::makeText(row, col, wb.addString(v.text)));
        break;
    }
  }
}

}  // namespace

std::vector<uint8_t> saveWorkbookWithEdits(std::vector<uint8_t> original,
                                           const std::vector<CellEdit>& edits) {
  if (!isCompoundFile(original)) return patchXlsx(std::move(original), edits);
  Workbook wb = readWorkbook(std::move(original));
  applyEdits(wb, edits);
  return writeXlsx(wb);
}

std::vector<std::string> saveNotes(std::vector<uint8_t> original) {
  if (!isCompoundFile(original)) return {};
  return {};
}

}  // namespace orvane::sheet
