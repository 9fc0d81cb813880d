// Presentations for the page. Opening takes over one copy of the file's bytes and keeps
// the deck here under a handle, so that the page asks for one slide's drawing at a time
// (a .pptx slide is assembled only when it is first drawn);
// the slides' texts go to the page as one UTF-8 JSON text, decoded and parsed there in
// two native passes rather than as thousands of strings handed over one by one;
// the page closes the handle when its view goes. Saving takes a fresh copy of the package
// and the texts, and hands back the new package as one Uint8Array. Failures come back as
// messages.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "containers/compound_file.h"
#include "slides/deck.h"
#include "slides/legacy_ppt_reader.h"
#include "slides/legacy_slides.h"
#include "slides/shared_pictures.h"
#include "slides/slide_renderer.h"
#include "wasm/page_text_measurer.h"

namespace {

using emscripten::val;

// A package deck, read lazily, or a legacy deck's slides, read at once.
struct OpenedDeck {
  std::optional<orvane::slides::OpenDeck> package;
  std::vector<orvane::slides::SlideRecord> legacy;
  // The pictures of the drawings handed to the page with their pictures shared.
  orvane::slides::PictureShelf pictures;

  std::size_t size() const { return package ? package->size() : legacy.size(); }
  const orvane::slides::SlideRecord& slide(std::size_t index) {
    return package ? package->slide(index) : legacy.at(index);
  }
};

std::map<int, std::unique_ptr<OpenedDeck>>& openDecks() {
  static std::map<int, std::unique_ptr<OpenedDeck>> decks;
  return decks;
}

val errorResult(const char* message) {
  val result = val::object();
  result.set("error", std::string(message));
  return result;
}

bool isCompoundFile(const std::vector<uint8_t>& bytes) {
  const auto& sig = orvane::cfb::kSignature;
  return bytes.size() >= sig.size() && std::equal(sig.begin(), sig.end(), bytes.begin());
}

// A view of the engine's memory, valid until the next call into the engine.
val bytesView(const std::string& text) {
  return val(
      emscripten::typed_memory_view(text.size(), reinterpret_cast<const uint8_t*>(text.data())));
}

// {"runs": [[…]…], "bgColors": […]} as UTF-8 JSON; text that is not valid UTF-8 is
// replaced rather than refused, as a string handed over directly would be.
std::string textsJson(const OpenedDeck& deck) {
  nlohmann::json runs = nlohmann::json::array();
  nlohmann::json bgColors = nlohmann::json::array();
  for (std::size_t i = 0; i < deck.size(); ++i) {
    runs.push_back(deck.package ? deck.package->runs(i) : deck.legacy[i].runs);
    bgColors.push_back(deck.package ? deck.package->bgColor(i) : deck.legacy[i].bgColor);
  }
  const nlohmann::json texts = {{"runs", std::move(runs)}, {"bgColors", std::move(bgColors)}};
  return texts.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Opens a presentation, taking over the buffer's content: a compound file with the legacy
// reader, anything else as a package. {handle, W, H, legacy, texts} or {error}, where
// `texts` views textsJson in the engine's memory until the next call into the engine.
val slidesOpen(std::vector<uint8_t>& bytes) {
  try {
    auto deck = std::make_unique<OpenedDeck>();
    double w = 0, h = 0;
    const bool legacy = isCompoundFile(bytes);
    if (legacy) {
      const auto read = orvane::slides::readLegacyPpt(std::move(bytes));
      w = read.W;
      h = read.H;
      deck->legacy = orvane::slides::legacySlideRecords(read, orvane::wasm::pageTextMeasurer());
    } else {
      deck->package.emplace(std::move(bytes), orvane::wasm::pageTextMeasurer());
      w = deck->package->W();
      h = deck->package->H();
    }
    static std::string texts;
    texts = textsJson(*deck);
    val result = val::object();
    static int nextHandle = 1;
    const int handle = nextHandle++;
    openDecks()[handle] = std::move(deck);
    result.set("handle", handle);
    result.set("W", w);
    result.set("H", h);
    result.set("legacy", legacy);
    result.set("texts", bytesView(texts));
    return result;
  } catch (const std::exception& e) {
    return errorResult(e.what());
  } catch (...) {
    return errorResult("unexpected failure");
  }
}

// The SVG drawing of slide `index` of an open deck; empty for an unknown handle or index.
std::string drawing(int handle, int index) {
  auto it = openDecks().find(handle);
  if (it == openDecks().end() || index < 0 ||
      static_cast<std::size_t>(index) >= it->second->size()) {
    return {};
  }
  try {
    return orvane::slides::renderSlide(it->second->slide(index), orvane::wasm::pageTextMeasurer());
  } catch (...) {
    return {};
  }
}

std::string slidesDrawing(int handle, int index) { return drawing(handle, index); }

// The drawing as the view shows it: each picture named by its number on the deck's shelf
// (data-picture="N", no href), its bytes handed over once through slidesPicture. UTF-8
// bytes viewing the engine's memory, valid until the next call into the engine.
val slidesSharedDrawingUtf8(int handle, int index) {
  static std::string last;
  last = drawing(handle, index);
  if (!last.empty()) last = orvane::slides::sharePictures(last, openDecks()[handle]->pictures);
  return bytesView(last);
}

// Picture N of a deck's shelf: {type, bytes}, bytes viewing the engine's memory until the
// next call into the engine; null for an unknown handle or number.
val slidesPicture(int handle, int number) {
  auto it = openDecks().find(handle);
  if (it == openDecks().end() || number < 0) return val::null();
  static std::optional<orvane::slides::PictureShelf::Picture> last;
  last = it->second->pictures.picture(static_cast<std::size_t>(number));
  if (!last) return val::null();
  val result = val::object();
  result.set("type", last->mimeType);
  result.set("bytes", val(emscripten::typed_memory_view(last->bytes.size(), last->bytes.data())));
  return result;
}

// The same drawing as UTF-8 bytes: a view of the engine's memory, valid until the next
// call into the engine. The page decodes it at once, in one native pass, where a returned
// string would be walked several times in JavaScript.
val slidesDrawingUtf8(int handle, int index) {
  static std::string last;
  last = drawing(handle, index);
  return bytesView(last);
}

void slidesClose(int handle) { openDecks().erase(handle); }

// The package in the buffer (taken over) with each slide's texts replaced by `runs`, an
// array per slide of strings. {bytes} or {error}.
val slidesReplaceTexts(std::vector<uint8_t>& bytes, val runs) {
  try {
    std::vector<std::vector<std::string>> perSlide(runs["length"].as<unsigned>());
    for (std::size_t i = 0; i < perSlide.size(); ++i) {
      val slide = runs[i];
      const unsigned count = slide["length"].as<unsigned>();
      perSlide[i].reserve(count);
      for (unsigned k = 0; k < count; ++k) perSlide[i].push_back(slide[k].as<std::string>());
    }
    const auto out = orvane::slides::replaceSlideTexts(std::move(bytes), perSlide);
    val result = val::object();
    result.set(
        "bytes",
        val::global("Uint8Array").new_(emscripten::typed_memory_view(out.size(), out.data())));
    return result;
  } catch (const std::exception& e) {
    return errorResult(e.what());
  } catch (...) {
    return errorResult("unexpected failure");
  }
}

}  // namespace

EMSCRIPTEN_BINDINGS(orvane_slides) {
  emscripten::function("slidesOpen", &slidesOpen);
  emscripten::function("slidesDrawing", &slidesDrawing);
  emscripten::function("slidesDrawingUtf8", &slidesDrawingUtf8);
  emscripten::function("slidesSharedDrawingUtf8", &slidesSharedDrawingUtf8);
  emscripten::function("slidesPicture", &slidesPicture);
  emscripten::function("slidesClose", &slidesClose);
  emscripten::function("slidesReplaceTexts", &slidesReplaceTexts);
}
