// Legacy presentation reading. A compound file goes through the whole reader; anything
// else is a presentation stream whose first four bytes name the newest edit, so that
// mutations reach the record walks and the edit chain directly. The same bytes serve as
// the pictures stream, so that picture offsets land on blips the mutations shape.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "slides/legacy_ppt_reader.h"
#include "slides/legacy_slides.h"
#include "slides/slide_renderer.h"

namespace {

std::vector<uint8_t> currentUserPointingAt(const uint8_t* offset) {
  std::vector<uint8_t> user = {0, 0, 0xF6, 0x0F, 24, 0, 0, 0, 20, 0, 0, 0, 0x5F, 0xC0, 0x91, 0xE3};
  user.insert(user.end(), offset, offset + 4);
  user.resize(user.size() + 12, 0);
  return user;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane::slides;
  try {
    LegacyDeck deck;
    if (size >= 8 && data[0] == 0xD0 && data[1] == 0xCF) {
      deck = readLegacyPpt(std::vector<uint8_t>(data, data + size));
    } else if (size >= 4) {
      const std::vector<uint8_t> stream(data + 4, data + size);
      deck = readLegacyPptStreams(stream, currentUserPointingAt(data), stream);
    } else {
      return 0;
    }
    if (!(deck.W > 0 && deck.H > 0)) __builtin_trap();
    for (const auto& slide : deck.slides) {
      for (const auto& line : slide) {
        if (line.empty()) __builtin_trap();
      }
    }
    if (!deck.drawings.empty() && deck.drawings.size() != deck.slides.size()) __builtin_trap();
    // Whatever the records say, what reaches the drawing is finite and in range.
    auto finite = [](double v) { return std::isfinite(v); };
    auto checkPaint = [&](const std::optional<Paint>& paint) {
      if (!paint) return;
      if (!finite(paint->angle) || paint->stops.empty()) __builtin_trap();
      for (const auto& stop : paint->stops) {
        if (!(stop.pos >= 0 && stop.pos <= 1) || !(stop.alpha >= 0 && stop.alpha <= 1))
          __builtin_trap();
      }
    };
    for (const auto& drawing : deck.drawings) {
      checkPaint(drawing.bgPaint);
      for (const auto& shape : drawing.shapes) {
        if (!std::isfinite(shape.x) || !std::isfinite(shape.cx) || shape.cx < 0 || shape.cy < 0)
          __builtin_trap();
        if (!finite(shape.rotation)) __builtin_trap();
        checkPaint(shape.paint);
        for (const auto& [name, value] : shape.adjust) {
          if (!finite(value)) __builtin_trap();
        }
        if (shape.line && !(shape.line->width >= 0 && finite(shape.line->width))) __builtin_trap();
        if (shape.crop &&
            (shape.crop->l + shape.crop->r > 0.99 || shape.crop->t + shape.crop->b > 0.99))
          __builtin_trap();
        for (const auto& p : shape.paragraphs) {
          for (const auto* spacing : {&p.lineSpacing, &p.spaceBefore, &p.spaceAfter}) {
            if (*spacing && !finite((*spacing)->value)) __builtin_trap();
          }
          if (!finite(p.marginLeft.value_or(0)) || !finite(p.indent.value_or(0))) __builtin_trap();
        }
      }
    }
    for (const auto& slide : legacySlideRecords(deck)) (void)renderSlide(slide);
  } catch (const std::exception&) {
  }
  return 0;
}
