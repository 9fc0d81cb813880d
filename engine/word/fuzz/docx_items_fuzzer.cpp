// libFuzzer target of the page's item list: whatever JSON parses must give a package
// whose every part is well-formed XML, whatever characters the texts hold.
#include <cstdint>
#include <string_view>

#include "containers/xml_tree.h"
#include "containers/zip_package.h"
#include "word/docx_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvane::word::DocxItems items;
  try {
    items = orvane::word::docxItemsFromJson({reinterpret_cast<const char*>(data), size});
  } catch (const orvane::word::WordError&) {
    return 0;
  }
  const auto package = orvane::zip::Package::load(orvane::word::writeDocxPackage(items));
  for (const auto& path : package.paths()) {
    if (path.ends_with("/")) continue;
    if (orvane::xml::Document::parse(package.readText(path)).hasParserError()) __builtin_trap();
  }
  return 0;
}
