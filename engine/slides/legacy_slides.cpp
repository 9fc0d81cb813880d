#include "slides/legacy_slides.h"

#include "text/text_codec.h"

namespace orvane::slides {

std::vector<std::string> chunkLegacyLine(const std::string& text) {
  std::vector<std::string> pieces;
  std::string piece;
  std::size_t count = 0, pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    text::nextCodePoint(text, pos);
    piece.append(text, start, pos - start);
    if (++count == kLegacyLineChunk) {
      pieces.push_back(std::move(piece));
      piece.clear();
      count = 0;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

std::vector<SlideRecord> legacySlideRecords(const LegacyDeck& deck) {
  constexpr double kMargin = 457200;  // half an inch
  std::vector<SlideRecord> slides;
  slides.reserve(deck.slides.size());
  for (const auto& texts : deck.slides) {
    SlideRecord slide;
    slide.W = deck.W;
    slide.H = deck.H;
    slide.bgColor = "#FFFFFF";
    std::vector<std::string> lines;
    for (const auto& t : texts) {
      for (auto& piece : chunkLegacyLine(t)) lines.push_back(std::move(piece));
    }
    if (!lines.empty()) {
      ShapeRecord box;
      box.x = kMargin;
      box.y = kMargin;
      box.cx = deck.W - 2 * kMargin;
      box.cy = deck.H - 2 * kMargin;
      box.color = "#1A2233";
      box.fontSize = lines.size() > 20 ? 1400 : 1800;
      box.bold = false;
      box.align = "left";
      box.lines = std::move(lines);
      slide.shapes.push_back(std::move(box));
    }
    slides.push_back(std::move(slide));
  }
  return slides;
}

}  // namespace orvane::slides
