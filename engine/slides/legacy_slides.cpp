/*
 * Turns a parsed legacy deck into the renderer's slide records. When the deck has drawings,
 * drawnShape copies each shape's box, geometry, fill, outline and picture. It then converts the
 * legacy paragraphs with styledParagraphs and lays them out through the shared text layout, in
 * points, between the shape's insets. Without drawings, each slide's text lines are cut by
 * chunkLegacyLine and placed in a single box. The measurer is only passed through to layoutText.
 */
#include "slides/legacy_slides.h"

#include <algorithm>

#include "slides/text_fit.h"
#include "slides/text_layout.h"
#include "text/text_codec.h"

namespace orvane::slides {

// Counts code points, not bytes: nextCodePoint moves pos past one whole character, so a multibyte
// character is never split. For example, 100 code points give pieces of 46, 46 and 8.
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
  // The last, shorter piece is kept. An empty text never enters the loop and so gives no piece.
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

namespace {

constexpr double kEmuPerPoint = 12700;

constexpr double kLevelIndent = 457200;   // EMU per outline level
constexpr double kBulletHang = 342900;    // a bullet's hanging indent, EMU, at most…
constexpr double kBulletHangShare = 0.2;  // …this share of the box's width

// The legacy paragraphs as styled paragraphs for the shared text layout.
std::vector<StyledParagraph> styledParagraphs(const LegacyShape& s) {
  std::vector<StyledParagraph> out;
  for (const auto& p : s.paragraphs) {
    StyledParagraph& sp = out.emplace_back();
    // Clamped to the nine levels 0 through 8, so an out-of-range stored level cannot push the text
    // far right.
    sp.level = std::clamp(p.level, 0, 8);
    sp.props.align = p.align == "center"    ? "ctr"
                     : p.align == "right"   ? "r"
                     : p.align == "justify" ? "just"
                                            : "l";
    const bool bullet = !p.bullet.empty();
    // Once either indent is stored, the missing one becomes 0 rather than being derived from the
    // level.
    if (p.marginLeft || p.indent) {
      sp.props.marginLeft = p.marginLeft.value_or(0);
      sp.props.indent = p.indent.value_or(0);
    } else {
      // No stored indents: by level, with a hanging bullet.
      const double hang = bullet ? std::min(kBulletHang, s.cx * kBulletHangShare) : 0;
      // Example: in a box 1,000,000 EMU wide the hang is min(342900, 200000) = 200000. A bulleted
      // level-1 paragraph then gets marginLeft 657200 and indent -200000, so the bullet starts at
      // 457200 and the text lines at 657200.
      sp.props.marginLeft = sp.level * kLevelIndent + hang;
      sp.props.indent = -hang;
    }
    // Spacing as stored: a percentage of one line (of the font size before and after)
    // or points.
    auto spacing = [](const std::optional<LegacySpacing>& stored) -> std::optional<Spacing> {
      if (!stored) return std::nullopt;
      // Percentages are scaled by 1000 and points by 100, so 120% becomes 120000 and 12 pt becomes
      // 1200.
      return Spacing{stored->percent, stored->value * (stored->percent ? 1000 : 100)};
    };
    sp.props.lineSpacing = spacing(p.lineSpacing);
    sp.props.spaceBefore = spacing(p.spaceBefore);
    sp.props.spaceAfter = spacing(p.spaceAfter);
    for (const auto& r : p.runs) {
      StyledRun& run = sp.runs.emplace_back();
      run.text = r.text;
      // Legacy line breaks are vertical tabs; the layout breaks lines on '\n'.
      std::replace(run.text.begin(), run.text.end(), '\v', '\n');
      run.style.color = r.color;
      // Sizes are stored in hundredths of a point, so 1800 becomes 18.
      run.style.size = r.size / 100.0;
      run.style.bold = r.bold;
      run.style.italic = r.italic;
      run.style.underline = r.underline;
      run.style.font = r.font;
      run.style.fontEastAsian = r.fontEastAsian;
    }
    // The end style follows the last run, or a default span when the paragraph has no runs. Its
    // text is cleared so that only the look is carried.
    sp.endStyle = sp.runs.empty() ? TextSpan{} : sp.runs.back().style;
    sp.endStyle.text.clear();
    if (bullet) {
      sp.bullet = sp.runs.empty() ? TextSpan{} : sp.runs.front().style;
      sp.bullet.text = p.bullet;
      if (!p.bulletColor.empty()) sp.bullet.color = p.bulletColor;
      if (!p.bulletFont.empty()) sp.bullet.font = p.bulletFont;
      // The bullet starts from the first run's look, and its size is scaled by a percentage
      // clamped to 25–400. For example, 18 pt text with bulletSize 150 gives a 27 pt bullet.
      sp.bullet.size *= std::clamp(p.bulletSize, 25.0, 400.0) / 100;
    }
  }
  return out;
}

// A shape of a legacy drawing as the renderer draws it: its box, geometry, fill, outline
// and picture, and its paragraphs laid out between its insets with each run's own look.
ShapeRecord drawnShape(const LegacyShape& s, const TextMeasurer* measurer) {
  ShapeRecord out;
  out.x = s.x;
  out.y = s.y;
  out.cx = s.cx;
  out.cy = s.cy;
  out.fill = s.fill;
  out.fillAlpha = s.fillAlpha;
  out.paint = s.paint;
  out.img = s.img;
  out.crop = s.crop;
  out.isPic = s.isPic && !s.notice;
  out.geometry = s.geometry;
  out.adjust = s.adjust;
  out.rounded = s.geometry == "roundRect";
  out.line = s.line;
  out.rot = s.rotation;
  out.flipH = s.flipH;
  out.flipV = s.flipV;
  // A notice shape returns before any text work, so its paragraphs are never laid out, only the
  // caption at 12 pt.
  if (s.notice) {
    out.placeholder = std::string(kLegacyPictureNotice);
    out.fontSize = 1200;
    return out;
  }
  const LegacyRun* first = nullptr;
  // The loop does not stop early; the !first test keeps the earliest non-blank run. A shape with
  // no such run returns with no text and no lines.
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
  // The record's plain alignment has no justify; the laid-out text still keeps "just".
  if (out.align == "justify") out.align = "left";
  BodyProps body;
  body.anchor = s.anchor;
  body.leftInset = s.insetL;
  body.topInset = s.insetT;
  body.rightInset = s.insetR;
  body.bottomInset = s.insetB;
  body.wrap = s.wrap;
  if (!s.vertical.empty()) body.vertical = s.vertical;
  // EMU become points at 12700 per point, so a 9144000 EMU wide box is 720 pt.
  out.text =
      layoutText(styledParagraphs(s), body, s.cx / kEmuPerPoint, s.cy / kEmuPerPoint, measurer);
  for (const TextLine& line : out.text->lines) {
    if (line.bullet) continue;
    std::string text;
    for (const TextSpan& span : line.spans) text += span.text;
    out.lines.push_back(std::move(text));
  }
  while (!out.lines.empty() && isBlankText(out.lines.back())) out.lines.pop_back();
  return out;
}

}  // namespace

std::vector<SlideRecord> legacySlideRecords(const LegacyDeck& deck, const TextMeasurer* measurer) {
  constexpr double kMargin = 457200;  // half an inch
  std::vector<SlideRecord> slides;
  // Drawings take precedence: when there are any, the plain line lists in deck.slides are not used
  // at all.
  if (!deck.drawings.empty()) {
    slides.reserve(deck.drawings.size());
    for (const auto& drawing : deck.drawings) {
      SlideRecord slide;
      slide.W = deck.W;
      slide.H = deck.H;
      slide.bgColor = drawing.bgColor;
      slide.bgPaint = drawing.bgPaint;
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
    // A slide without lines keeps no shapes, only the white background.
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
