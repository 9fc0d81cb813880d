// SpreadsheetML reading. A ZIP package goes through the whole reader; anything else is fed
// to the part parsers directly (worksheet, shared strings, styles, theme), where mutations of
// the XML reach further than mutations of deflated bytes would. Short inputs are also tried
// as number format codes and as formulas to move, the two texts a workbook hands to code of
// its own. The same text is also taken as a table part with its header edited, and
// searched for array formulas.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "sheet/colors.h"
#include "sheet/deflate_level.h"
#include "sheet/edit_guards.h"
#include "sheet/formula_move.h"
#include "sheet/number_format.h"
#include "sheet/read_workbook.h"
#include "sheet/save_workbook.h"
#include "sheet/sheet_view.h"
#include "sheet/xlsx_patcher.h"
#include "sheet/xlsx_reader.h"
#include "sheet/xlsx_styles.h"

namespace {

using namespace orvane::sheet;

void checkCells(const Workbook& wb, const Sheet& sheet) {
  if (!sheet.cellStyles.empty() && sheet.cellStyles.size() != sheet.cells.size()) __builtin_trap();
  for (size_t i = 0; i < sheet.cells.size(); ++i) {
    const Cell& c = sheet.cells[i];
    if (c.kind == CellKind::Text && c.text >= wb.strings.size()) __builtin_trap();
    (void)formatCell(wb, sheet, i);
  }
  (void)usedRange(sheet);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
    try {
      Workbook wb = readWorkbook(std::vector<uint8_t>(data, data + size));
      for (const Sheet& s : wb.sheets) checkCells(wb, s);
      (void)encodeSheetView(wb);
    } catch (const std::exception&) {
    }
    // The package patched with an edit of each kind.
    try {
      const Workbook wb = readWorkbook(std::vector<uint8_t>(data, data + size));
      const std::string sheet = wb.sheets.empty() ? "Sheet1" : wb.sheets[0].name;
      saveWorkbookWithEdits(std::vector<uint8_t>(data, data + size),
                            {{sheet, "A1", std::string("text")},
                             {sheet, "B2", std::string("=A1*2")},
                             {sheet, "C3", 1.5},
                             {sheet, "A2", std::monostate{}}});
    } catch (const std::exception&) {
    }
    return 0;
  }
  std::string_view xml(reinterpret_cast<const char*>(data), size);
  Workbook wb;
  parseSharedStrings(xml, wb);
  parseStyles(xml, parseThemeColors(xml), wb);
  Sheet sheet;
  parseWorksheet(xml, static_cast<uint32_t>(wb.strings.size()), wb, sheet);
  checkCells(wb, sheet);
  if (size <= 256) {
    for (double v : {0.0, -1234.5678, 45292.75, 1e300, -1e-300})
      (void)formatNumber(xml, v, size % 2 == 0);
    (void)formatText(xml, "text");
    (void)moveFormula(xml, 3, -2);
  }
  // Edits patched into the same text taken as a worksheet part.
  struct Sink final : SharedStringSink {
    uint32_t add(std::string_view) override { return n++; }
    uint32_t n = 0;
  } sink;
  WorksheetPatch patch;
  patch.cells[{0, 0}] = TypedValue{TypedValue::Kind::Text, 0, false, "x"};
  patch.cells[{1, 2}] = TypedValue{TypedValue::Kind::Formula, 0, false, "A1+1"};
  patch.cells[{4, 1}] = TypedValue{TypedValue::Kind::Clear, 0, false, ""};
  try {
    WorksheetPatchResult result;
    (void)patchWorksheet(xml, patch, sink, result);
  } catch (const std::exception&) {
  }
  for (const Range& r : arrayFormulaRanges(xml)) {
    if (r.firstRow > r.lastRow || r.firstCol > r.lastCol) __builtin_trap();
  }
  try {
    (void)renameEditedHeaders(xml, patch);
  } catch (const std::exception&) {
  }
  if (size <= 4096) (void)deflateLevelMatching(xml, size / 3 + 1, size + 1);
  return 0;
}
