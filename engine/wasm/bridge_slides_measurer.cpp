// The page's canvas as the slide text measurer (see page_text_measurer.h).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <optional>
#include <string>

#include "wasm/page_text_measurer.h"

namespace orvane::wasm {
namespace {

using emscripten::val;

class CanvasMeasurer : public slides::TextMeasurer {
 public:
  // A function that failed once stays failed: widths already cached came from the estimate.
  void setFunction(val fn) { fn_ = std::move(fn); }
  bool ready() const { return !fn_.isUndefined() && !fn_.isNull(); }

  std::optional<double> measure(std::string_view text, double sizePt, bool bold) const override {
    if (failed_ || !ready()) return std::nullopt;
    val result = fn_(slides::cssFont(sizePt, bold), std::string(text));
    double px = result.isNumber() ? result.as<double>() : NAN;
    if (!std::isfinite(px) || px < 0) {
      failed_ = true;  // no canvas: the estimate for the rest of the page's life
      return std::nullopt;
    }
    return px * 0.75;  // CSS pixels (96 per inch) to points
  }

 private:
  val fn_ = val::undefined();
  mutable bool failed_ = false;
};

CanvasMeasurer& canvasMeasurer() {
  static CanvasMeasurer measurer;
  return measurer;
}

void setTextMeasurer(val fn) {
  if (fn.typeOf().as<std::string>() != "function") fn = val::undefined();
  canvasMeasurer().setFunction(std::move(fn));
}

}  // namespace

const slides::TextMeasurer* pageTextMeasurer() {
  CanvasMeasurer& measurer = canvasMeasurer();
  return measurer.ready() ? &measurer : nullptr;
}

}  // namespace orvane::wasm

EMSCRIPTEN_BINDINGS(orvane_slides_measurer) {
  emscripten::function("slidesSetTextMeasurer", &orvane::wasm::setTextMeasurer);
}
