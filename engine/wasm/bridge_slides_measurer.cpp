// The page's canvas as the slide text measurer (see page_text_measurer.h).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wasm/page_text_measurer.h"

namespace orvane::wasm {
namespace {

using emscripten::val;

class CanvasMeasurer : public slides::TextMeasurer {
 public:
  explicit CanvasMeasurer(val fn) : fn_(std::move(fn)) {}

  std::optional<double> measure(std::string_view text, double sizePt, bool bold) const override {
    return measureStyled(text, sizePt, slides::FontStyle{bold, false, {}});
  }

  std::optional<double> measureStyled(std::string_view text, double sizePt,
                                      const slides::FontStyle& style) const override {
    if (failed_) return std::nullopt;
    val result = fn_(slides::cssFont(sizePt, style), std::string(text));
    double px = result.isNumber() ? result.as<double>() : NAN;
    if (!std::isfinite(px) || px < 0) {
      failed_ = true;  // no canvas: the estimate from now on
      return std::nullopt;
    }
    return px * 0.75;  // CSS pixels (96 per inch) to points
  }

 private:
  val fn_;
  mutable bool failed_ = false;
};

// Each registered function is a measurer of its own (its own widths in the cache). Earlier
// ones are kept, never freed, as a deck being read may still hold one; the page registers
// once.
std::vector<std::unique_ptr<CanvasMeasurer>>& registered() {
  static std::vector<std::unique_ptr<CanvasMeasurer>> measurers;
  return measurers;
}
const CanvasMeasurer* current = nullptr;

// Anything but a function unregisters: the estimate serves.
void setTextMeasurer(val fn) {
  if (fn.typeOf().as<std::string>() != "function") {
    current = nullptr;
    return;
  }
  current = registered().emplace_back(std::make_unique<CanvasMeasurer>(std::move(fn))).get();
}

}  // namespace

const slides::TextMeasurer* pageTextMeasurer() { return current; }

}  // namespace orvane::wasm

EMSCRIPTEN_BINDINGS(orvane_slides_measurer) {
  emscripten::function("slidesSetTextMeasurer", &orvane::wasm::setTextMeasurer);
}
