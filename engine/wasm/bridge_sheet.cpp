// Workbook codec for the page: bytes in, one compact buffer out (see sheet/page_buffer.h),
// and the reverse for writing. Inputs arrive with one copy (an EngineBytes buffer whose
// content the reader takes over, or a heap copy of the page buffer); results go back as
// a fresh Uint8Array, so nothing stays allocated here. Failures come back as messages.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "sheet/number_format.h"
#include "sheet/page_buffer.h"
#include "sheet/read_workbook.h"
#include "sheet/save_workbook.h"
#include "sheet/sheet_view.h"
#include "sheet/xlsx_writer.h"

namespace {

using emscripten::val;

val bytesResult(const std::vector<uint8_t>& bytes) {
  val result = val::object();
  result.set(
      "bytes",
      val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data())));
  return result;
}

val errorResult(const char* message) {
  val result = val::object();
  result.set("error", std::string(message));
  return result;
}

// The bytes `produce` returns, or the message of whatever it throws.
template <typename Produce>
val bytesOrError(Produce&& produce) {
  try {
    return bytesResult(produce());
  } catch (const std::exception& e) {
    return errorResult(e.what());
  } catch (...) {
    return errorResult("unexpected failure");
  }
}

// Reads workbook bytes, taking over the buffer's content: the values as a page buffer
// ("bytes") and the styles, layout and formulas beside them ("view", sheet/sheet_view.h).
val sheetRead(std::vector<uint8_t>& bytes) {
  try {
    // A legacy workbook is saved as .xlsx: what that cannot carry is named from the same read
    // (the notes look at the stream again, so the bytes are kept for them).
    const bool legacy = bytes.size() >= 8 && bytes[0] == 0xD0 && bytes[1] == 0xCF;
    std::vector<uint8_t> original = legacy ? bytes : std::vector<uint8_t>();
    const auto workbook = orvane::sheet::readWorkbook(std::move(bytes));
    val result = bytesResult(orvane::sheet::encodePageBuffer(workbook));
    const auto view = orvane::sheet::encodeSheetView(workbook);
    result.set(
        "view",
        val::global("Uint8Array").new_(emscripten::typed_memory_view(view.size(), view.data())));
    val notes = val::array();
    if (legacy) {
      try {
        for (const auto& note :
             orvane::sheet::saveNotes(std::move(original), workbook.undecodedFormulas))
          notes.call<void>("push", note);
      } catch (const std::exception&) {
        // A workbook that reads but cannot be looked at again opens without notes.
      }
    }
    result.set("notes", notes);
    return result;
  } catch (const std::exception& e) {
    return errorResult(e.what());
  } catch (...) {
    return errorResult("unexpected failure");
  }
}

val formatted(const orvane::sheet::FormattedText& f) {
  val result = val::object();
  result.set("text", f.text);
  if (f.color != orvane::sheet::kAutoColor) result.set("color", int(f.color & 0xFFFFFF));
  return result;
}

// A number or a text as the format `code` shows it: {text, color?} (color as 0xRRGGBB).
val sheetFormatNumber(const std::string& code, double value, bool date1904) {
  return formatted(orvane::sheet::formatNumber(code, value, date1904));
}

val sheetFormatText(const std::string& code, const std::string& text) {
  return formatted(orvane::sheet::formatText(code, text));
}

// Writes the sheets of a page buffer at [ptr, ptr + size) as .xlsx bytes.
val sheetWrite(uintptr_t ptr, size_t size) {
  return bytesOrError([&] {
    std::span<const uint8_t> buffer(reinterpret_cast<const uint8_t*>(ptr), size);
    return orvane::sheet::writeXlsx(orvane::sheet::decodePageBuffer(buffer));
  });
}

// Saves the original workbook bytes (whose content this takes over) with the cell edits
// of `editsJson` as .xlsx bytes: the page's save.
val sheetSaveEdits(std::vector<uint8_t>& bytes, const std::string& editsJson) {
  return bytesOrError([&] {
    return orvane::sheet::saveWorkbookWithEdits(std::move(bytes),
                                                orvane::sheet::parseCellEdits(editsJson));
  });
}

// What saving the workbook cannot carry, for the page to show first: {notes: [...]}.
val sheetSaveNotes(const std::vector<uint8_t>& bytes) {
  val result = val::object();
  try {
    val notes = val::array();
    for (const auto& note : orvane::sheet::saveNotes(bytes)) notes.call<void>("push", note);
    result.set("notes", notes);
  } catch (const std::exception& e) {
    result.set("error", std::string(e.what()));
  }
  return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(orvane_sheet) {
  emscripten::function("sheetRead", &sheetRead);
  emscripten::function("sheetWrite", &sheetWrite);
  emscripten::function("sheetFormatNumber", &sheetFormatNumber);
  emscripten::function("sheetFormatText", &sheetFormatText);
  emscripten::function("sheetSaveEdits", &sheetSaveEdits);
  emscripten::function("sheetSaveNotes", &sheetSaveNotes);
}
