#include "sheet/read_workbook.h"

#include <algorithm>
#include <array>

#include "containers/compound_file.h"
#include "containers/zip_package.h"
#include "sheet/biff_reader.h"
#include "sheet/xlsx_reader.h"

namespace orvane::sheet {

namespace {
constexpr std::array<uint8_t, 8> kCompoundSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
bool startsWith(const std::vector<uint8_t>& bytes, std::span<const uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}
}  // namespace

Workbook readWorkbook(std::vector<uint8_t> bytes) {
  if (startsWith(bytes, kCompoundSignature)) {
    return readXls(cfb::CompoundFile::open(std::move(bytes)));
  }
  constexpr std::array<uint8_t, 2> kZip{'P', 'K'};
  if (startsWith(bytes, kZip)) {
    return readXlsx(zip::Package::load(std::move(bytes)));
  }
  throw SheetError(
      "Unrecognised file format: neither a SpreadsheetML package nor a legacy Excel workbook");
}

}  // namespace orvane::sheet
