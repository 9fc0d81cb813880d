// BIFF5 and BIFF8 reading, with the formatting records and each cell shown as formatted. A
// compound file goes through the whole reader; anything else is read as the workbook stream
// itself, so that mutations reach the record parsers directly.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

#include "sheet/biff_reader.h"
#include "sheet/number_format.h"
#include "sheet/read_workbook.h"
#include "sheet/sheet_view.h"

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
  } catch (const std::exception&) {
  }
  return 0;
}
