// BIFF8 reading. A compound file goes through the whole reader; anything else is read
// as the workbook stream itself, so that mutations reach the record parsers directly.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

#include "sheet/biff_reader.h"
#include "sheet/read_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane::sheet;
  try {
    Workbook wb = size >= 8 && data[0] == 0xD0 && data[1] == 0xCF
                      ? readWorkbook(std::vector<uint8_t>(data, data + size))
                      : readBiffStream(std::span<const uint8_t>(data, size));
    for (const Sheet& s : wb.sheets) {
      for (const Cell& c : s.cells) {
        if (c.kind == CellKind::Text && c.text >= wb.strings.size()) __builtin_trap();
      }
      (void)usedRange(s);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
