#pragma once
// Slide text measured by the page: the page registers one JavaScript function,
// `Module.slidesSetTextMeasurer((font, text) => widthInCssPixels)`, which sets `font` on a
// 2D canvas (one for the whole page) and returns `measureText(text).width`, or -1 when it
// has no canvas. `font` is the full CSS font shorthand, e.g.
//   bold 10.5pt "PingFang SC", "Microsoft YaHei", sans-serif
// The engine asks it once per distinct (weight, size, text), behind the process-wide width
// cache, so a deck costs about one call per distinct character and size. A function that
// fails (-1, NaN, not a number) is not asked again: the width estimate serves from then on
// (until another function is registered; anything but a function unregisters).
#include "slides/text_fit.h"

namespace orvane::wasm {

// The page's measurer once a function is registered, else null (the width estimate).
// Pass it to slides::openDeck and slides::renderSlide.
const slides::TextMeasurer* pageTextMeasurer();

}  // namespace orvane::wasm
