// SpreadsheetML reading. A ZIP package goes through the whole reader; anything else is
// fed to the worksheet and shared-strings parsers directly, where mutations of the XML
// reach further than mutations of deflated bytes would.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "sheet/read_workbook.h"
#include "sheet/xlsx_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane::sheet;
  if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
    try {
      readWorkbook(std::vector<uint8_t>(data, data + size));
    } catch (const std::exception&) {
    }
    return 0;
  }
  std::string_view xml(reinterpret_cast<const char*>(data), size);
  Workbook wb;
  parseSharedStrings(xml, wb);
  Sheet sheet;
  parseWorksheet(xml, static_cast<uint32_t>(wb.strings.size()), wb, sheet);
  for (const Cell& c : sheet.cells) {
    if (c.kind == CellKind::Text && c.text >= wb.strings.size()) __builtin_trap();
  }
  (void)usedRange(sheet);
  return 0;
}
