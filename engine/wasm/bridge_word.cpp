// Word documents for the page: the legacy reader's blocks as JSON, the converter's HTML
// fragment with its messages, and the package written from the page's items (JSON in).
// Inputs arrive as one EngineBytes buffer each; results go back as a fresh Uint8Array,
// so nothing stays allocated here. Failures come back as messages.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc_to_html.h"
#include "word/docx_to_html.h"
#include "word/docx_writer.h"
#include "word/legacy_word_reader.h"
#include "word/word_save.h"

namespace {

using emscripten::val;
using Bytes = std::vector<uint8_t>;

val copyOut(std::span<const uint8_t> bytes) {
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

// The object `produce` returns, or {error} with the message of whatever it throws.
template <typename Produce>
val resultOrError(Produce&& produce) {
  try {
    return produce();
  } catch (const std::exception& e) {
    val result = val::object();
    result.set("error", std::string(e.what()));
    return result;
  } catch (...) {
    val result = val::object();
    result.set("error", std::string("unexpected failure"));
    return result;
  }
}

val bytesResult(std::span<const uint8_t> bytes) {
  val result = val::object();
  result.set("bytes", copyOut(bytes));
  return result;
}

std::span<const uint8_t> asBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// [{"type":"p","text":…}, {"type":"table","rows":[[…]]}] as UTF-8 JSON.
val wordReadLegacy(Bytes& bytes) {
  return resultOrError([&] {
    const auto blocks = orvane::word::readLegacyWord(bytes);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& block : blocks) {
      if (block.type == orvane::word::WordBlock::Type::Table) {
        out.push_back({{"type", "table"}, {"rows", block.rows}});
      } else {
        out.push_back({{"type", "p"}, {"text", block.text}});
      }
    }
    // Replace rather than throw on text that is not valid UTF-8.
    return bytesResult(asBytes(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
  });
}

// {bytes: the HTML fragment as UTF-8, blockEnds: [...], messages: [...], layout: the page's
// layout as JSON}.
val wordToHtml(Bytes& bytes) {
  return resultOrError([&] {
    const auto converted = orvane::word::convertWordToHtml(bytes);
    bytes = Bytes();  // the package is no longer needed while the result is copied out
    val result = bytesResult(asBytes(converted.html));
    val messages = val::array();
    for (const auto& m : converted.messages) messages.call<void>("push", m);
    result.set("messages", messages);
    result.set("layout", orvane::word::docxLayoutJson(converted.layout));
    // Where the fragment may be cut: byte offsets after whole top-level blocks.
    val ends = val::array();
    for (const std::size_t end : converted.blockEnds)
      ends.call<void>("push", static_cast<double>(end));
    result.set("blockEnds", ends);
    val rowEnds = val::array();
    for (const std::size_t end : converted.rowEnds)
      rowEnds.call<void>("push", static_cast<double>(end));
    result.set("rowEnds", rowEnds);
    return result;
  });
}

// The .docx package of the item list given as UTF-8 JSON.
val wordWriteDocx(Bytes& json) {
  return resultOrError([&] {
    const std::string_view text(reinterpret_cast<const char*>(json.data()), json.size());
    const auto package = orvane::word::writeDocxPackage(orvane::word::docxItemsFromJson(text));
    return bytesResult(package);
  });
}

// The edited page (XHTML as UTF-8) saved against the original file's bytes: the .docx
// patched, a .doc written anew.
val wordSave(Bytes& original, Bytes& edited) {
  return resultOrError([&] {
    const std::string_view text(reinterpret_cast<const char*>(edited.data()), edited.size());
    const auto package = orvane::word::saveWordDocument(original, text);
    original = Bytes();
    edited = Bytes();
    return bytesResult(package);
  });
}

}  // namespace

EMSCRIPTEN_BINDINGS(orvane_word) {
  emscripten::function("wordSave", &wordSave);
  emscripten::function("wordReadLegacy", &wordReadLegacy);
  emscripten::function("wordToHtml", &wordToHtml);
  emscripten::function("wordWriteDocx", &wordWriteDocx);
}
