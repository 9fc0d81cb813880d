// BIFF5 and BIFF8 reading, with the formatting records and each cell shown as formatted. A
// compound file goes through the whole reader; anything else is read as the workbook stream
// itself, so that mutations reach the record parsers directly.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

#include "sheet/biff_formula.h"
#include "sheet/biff_reader.h"
#include "sheet/number_format.h"
#include "sheet/read_workbook.h"
#include "sheet/sheet_view.h"
#include "sheet/xlsx_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane::sheet;
  try {
    Workbook wb = size >= 8 && data[0] == 0xD0 && data[1] == 0xCF
                      ? readWorkbook(std::vector<uint8_t>(data, data + size))
                      : readBiffStream(std::span<const uint8_t>(data, size));
    for (const Sheet& s : wb.sheets) {
      if (!s.cellStyles.empty() && s.cellStyles.size() != s.cells.size()) __builtin_trap();
      for (size_t i = 0; i < s.cells.size(); ++i) {
        const Cell& c = s.cells[i];
        if (c.kind == CellKind::Text && c.text >= wb.strings.size()) __builtin_trap();
        (void)formatCell(wb, s, i);  // formats and fonts come from the file's records
      }
      (void)usedRange(s);
    }
    (void)encodeSheetView(wb);
    // What was read, decoded formulas and names included, written again.
    (void)writeXlsx(wb);
  } catch (const std::exception&) {
  }
  // The formula decoder straight on the bytes: the first two give the cell, the rest is
  // split into tokens and their extra data.
  if (size >= 3) {
    static const FormulaContext context = [] {
      FormulaContext c;
      c.sheetNames = {"A", "B c"};
      c.supBooks.resize(2);
      c.supBooks[0].self = true;
      c.supBooks[1].addIn = true;
      c.supBooks[1].externNames = {"_xlfn.IFERROR"};
      c.externSheets = {{0, 0, 1}, {1, 0xFFFE, 0xFFFE}, {0, 0xFFFF, 0xFFFF}};
      c.names = {"N"};
      return c;
    }();
    const size_t split = 2 + (size - 2) * data[1] / 256;
    (void)decodeFormula(std::span<const uint8_t>(data + 2, split - 2),
                        std::span<const uint8_t>(data + split, size - split), context, data[0] * 97u,
                        data[1]);
  }
  return 0;
}
