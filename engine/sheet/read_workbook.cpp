/*
 * Picks the reader by the leading bytes. The compound-file signature sends them to the BIFF
 * reader, a ZIP's "PK" sends them to the SpreadsheetML reader, and anything else is refused with
 * SheetError.
 */
#include "sheet/read_workbook.h"

#include <algorithm>
#include <array>

#include "containers/compound_file.h"
#include "containers/zip_package.h"
#include "sheet/biff_reader.h"
#include "sheet/xlsx_reader.h"

namespace orvane::sheet {

namespace {
bool startsWith(const std::vector<uint8_t>& bytes, std::span<const uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}
}  // namespace

Workbook readWorkbook(std::vector<uint8_t> bytes) {
  if (startsWith(bytes, cfb::kSignature)) {
    return readXls(cfb::CompoundFile::open(std::move(bytes)));
  }
  // Only the first two bytes are compared here.
  constexpr std::array<uint8_t, 2> kZip{'P', 'K'};
  if (startsWith(bytes, kZip)) {
    return readXlsx(zip::Package::load(std::move(bytes)));
  }
  throw SheetError(
      "Unrecognised file format: neither a SpreadsheetML package nor a legacy Excel workbook");
}

}  // namespace orvane::sheet
