#include "slides/legacy_slides.h"

#include <algorithm>

#include "slides/text_fit.h"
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

namespace {

constexpr double kEmuPerPoint = 12700;

// A shape of a legacy drawing as the renderer draws it: its box, fill and picture, and
// its paragraphs broken into lines that fit between its insets. One size, colour and
// weight per shape: those of its first run.
ShapeRecord drawnShape(const LegacyShape& s, const TextMeasurer* measurer) {
  ShapeRecord out;
  out.x = s.x;
  out.y = s.y;
  out.cx = s.cx;
  out.cy = s.cy;
  out.fill = s.fill;
  out.img = s.img;
  out.isPic = s.isPic && !s.notice;
  // A rounded box drawn as such only when its corners are visibly round.
  out.rounded = s.geometry == "roundRect" && (s.adjust < 0 || s.adjust > 0.02);
  if (s.notice) {
    out.placeholder = std::string(kLegacyPictureNotice);
    out.fontSize = 1200;
    return out;
  }
  const LegacyRun* first = nullptr;
  for (const auto& p : s.paragraphs) {
    for (const auto& r : p.runs) {
      if (!first && !isBlankText(r.text)) first = &r;
    }
  }
  if (!first) return out;
  out.fontSize = std::max(100, first->size);
  out.bold = first->bold;
  out.color = first->color;
  out.anchor = s.anchor;
  out.align = s.paragraphs.empty() ? "left" : s.paragraphs.front().align;
  if (out.align == "justify") out.align = "left";
  const double size = out.fontSize / 100.0;
  const double width = std::max(1.0, (s.cx - s.insetL - s.insetR) / kEmuPerPoint);
  for (const auto& p : s.paragraphs) {
    std::string text;
    if (!p.bullet.empty()) text = p.bullet + " ";
    for (const auto& r : p.runs) text += r.text;
    std::replace(text.begin(), text.end(), '\v', '\n');
    const auto lines = s.wrap ? breakLines(text, width, size, out.bold, measurer)
                              : fitText(text, width, 0, size, out.bold, true, measurer).lines;
    if (lines.empty()) out.lines.emplace_back();
    out.lines.insert(out.lines.end(), lines.begin(), lines.end());
  }
  while (!out.lines.empty() && isBlankText(out.lines.back())) out.lines.pop_back();
  return out;
}

}  // namespace

std::vector<SlideRecord> legacySlideRecords(const LegacyDeck& deck, const TextMeasurer* measurer) {
  constexpr double kMargin = 457200;  // half an inch
  std::vector<SlideRecord> slides;
  if (!deck.drawings.empty()) {
    slides.reserve(deck.drawings.size());
    for (const auto& drawing : deck.drawings) {
      SlideRecord slide;
      slide.W = deck.W;
      slide.H = deck.H;
      slide.bgColor = drawing.bgColor;
      for (const auto& shape : drawing.shapes) slide.shapes.push_back(drawnShape(shape, measurer));
      slides.push_back(std::move(slide));
    }
    return slides;
  }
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
