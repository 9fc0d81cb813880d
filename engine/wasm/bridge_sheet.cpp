// Workbook codec for the page: bytes in, one compact buffer out (see sheet/page_buffer.h),
// and the reverse for writing. Each call copies its input out of the page's buffer once
// and hands its result back as a fresh Uint8Array, so nothing stays allocated here.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <span>
#include <vector>

#include "sheet/page_buffer.h"
#include "sheet/read_workbook.h"
#include "sheet/xlsx_writer.h"

namespace {

using emscripten::val;

val bytesResult(const std::vector<uint8_t>& bytes) {
  val result = val::object();
  result.set("bytes", val::global("Uint8Array")
                          .new_(emscripten::typed_memory_view(bytes.size(), bytes.data())));
  return result;
}

val errorResult(const char* message) {
  val result = val::object();
  result.set("error", std::string(message));
  return result;
}

// Reads workbook bytes at [ptr, ptr + size) of the module's memory.
val sheetRead(uintptr_t ptr, size_t size) {
  try {
    const auto* data = reinterpret_cast<const uint8_t*>(ptr);
    std::vector<uint8_t> bytes(data, data + size);
    return bytesResult(orvane::sheet::encodePageBuffer(orvane::sheet::readWorkbook(std::move(bytes))));
  } catch (const std::exception& e) {
    return errorResult(e.what());
  }
}

// Writes the sheets of a page buffer at [ptr, ptr + size) as .xlsx bytes.
val sheetWrite(uintptr_t ptr, size_t size) {
  try {
    std::span<const uint8_t> buffer(reinterpret_cast<const uint8_t*>(ptr), size);
    return bytesResult(orvane::sheet::writeXlsx(orvane::sheet::decodePageBuffer(buffer)));
  } catch (const std::exception& e) {
    return errorResult(e.what());
  }
}

}  // namespace

EMSCRIPTEN_BINDINGS(orvane_sheet) {
  emscripten::function("sheetRead", &sheetRead);
  emscripten::function("sheetWrite", &sheetWrite);
}
