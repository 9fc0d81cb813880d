#include "slides/text_renderer.h"

#include <algorithm>

#include "slides/slide_renderer.h"
#include "slides/text_fit.h"

namespace orvane::slides {

using svg::num;

void drawPlaceholderBox(svg::SvgBuilder& svg, const svg::Box& b, const ShapeRecord& shape,
                        std::string_view color, double size) {
  svg.out += "<rect x=\"" + num(b.left) + "\" y=\"" + num(b.top) + "\" width=\"" + num(b.width) +
             "\" height=\"" + num(b.height) +
             "\" fill=\"rgba(217,163,0,0.05)\" stroke=\"#d9a300\" stroke-opacity=\"0.55\" "
             "stroke-width=\"2\" stroke-dasharray=\"8 6\" rx=\"6\"/>";
  svg.textBlock({*shape.placeholder}, b.left + b.width / 2, b.top + b.height / 2 + 0.35 * size,
                "middle", {color, size, false});
}

namespace {

// The family list a span is drawn with: its typefaces first when they are usable.
std::string familyAttr(const TextSpan& span) {
  std::string out;
  for (const std::string* face : {&span.font, &span.fontEastAsian}) {
    std::string family = quotedFamily(*face);
    if (family.empty() || (face != &span.font && *face == span.font)) continue;
    // Inside an attribute written with double quotes: the name goes in single ones.
    family.front() = family.back() = '\'';
    out += family + ", ";
  }
  return out + std::string(svg::kFontFamilyAttr);
}

// One line at (left, top) of its text frame. An upright line is a column down the page
// from the frame's top right: `left` is then the frame's right edge, and the column's
// middle lies a little above where a line's baseline would.
void drawLine(svg::SvgBuilder& svg, const TextLine& line, double left, double top,
              bool upright = false) {
  if (line.spans.empty()) return;
  const TextSpan& first = line.spans.front();
  std::string x = num(left + line.x), y = num(top + line.baseline);
  const char* along = "x";
  if (upright) {
    double size = 0;
    for (const TextSpan& span : line.spans) size = std::max(size, span.size);
    x = num(left - (line.baseline - 0.3 * size));
    y = num(top + line.x);
    along = "y";
    svg.out += "<text writing-mode=\"tb\" x=\"" + x + "\" y=\"" + y;
  } else {
    svg.out += "<text x=\"" + x + "\" y=\"" + y;
  }
  svg.out += "\" text-anchor=\"" + line.anchor + "\" xml:space=\"preserve\" font-family=\"" +
             familyAttr(first) + "\">";
  double shift = 0;
  for (const TextSpan& span : line.spans) {
    svg.out += "<tspan fill=\"";
    svg.out += isHexColor(span.color) ? std::string_view(span.color) : svg::kDefaultTextColor;
    svg.out += "\" font-size=\"" + num(span.size) + '"';
    if (span.bold) svg.out += " font-weight=\"700\"";
    if (span.italic) svg.out += " font-style=\"italic\"";
    if (span.underline || span.strike) {
      svg.out += " text-decoration=\"";
      svg.out += span.underline && span.strike ? "underline line-through"
                 : span.underline              ? "underline"
                                               : "line-through";
      svg.out += '"';
    }
    if (span.font != first.font || span.fontEastAsian != first.fontEastAsian)
      svg.out += " font-family=\"" + familyAttr(span) + '"';
    if (span.x) svg.out += std::string(" ") + along + "=\"" + num((upright ? top : left) + *span.x) + '"';
    if (span.baselineShift != shift && !upright) {
      svg.out += " dy=\"" + num(shift - span.baselineShift) + '"';
      shift = span.baselineShift;
    }
    svg.out += '>';
    svg.out += svg::text(span.text);
    svg.out += "</tspan>";
  }
  svg.out += "</text>";
}

// Text laid out as the deck designs it, turned with vertical text.
void drawTextBlock(svg::SvgBuilder& svg, const svg::Box& b, const TextBlock& block) {
  if (block.upright) {
    for (const TextLine& line : block.lines) drawLine(svg, line, b.left + b.width, b.top, true);
    return;
  }
  double left = b.left, top = b.top;
  const bool turned = block.rotation == 90 || block.rotation == 270;
  if (turned) {
    // The text frame's origin at the box's top right (down the page) or bottom left (up).
    const bool down = block.rotation == 90;
    svg.out += "<g transform=\"translate(" + num(down ? b.left + b.width : b.left) + " " +
               num(down ? b.top : b.top + b.height) + ") rotate(" + (down ? "90" : "-90") + ")\">";
    left = top = 0;
  }
  for (const TextLine& line : block.lines) drawLine(svg, line, left, top);
  if (turned) svg.out += "</g>";
}

}  // namespace

void drawLaidOutText(svg::SvgBuilder& svg, const svg::Box& b, const TextBlock& block) {
  drawTextBlock(svg, b, block);
}

void drawTextShape(svg::SvgBuilder& svg, const svg::Box& b, const ShapeRecord& shape,
                   std::string_view color, double size) {
  if (shape.text) return drawTextBlock(svg, b, *shape.text);
  if (shape.lines.empty()) return;
  double x = b.left + b.width * 0.02;
  std::string_view anchor = "start";
  if (shape.align == "center") {
    x = b.left + b.width / 2, anchor = "middle";
  } else if (shape.align == "right") {
    x = b.left + b.width * 0.98, anchor = "end";
  }
  double block = shape.lines.size() * size * kLineHeightFactor;
  std::string_view vertical = shape.anchor ? std::string_view(*shape.anchor) : "ctr";
  double baseline = b.top + b.height / 2 - block / 2 + 0.85 * size;
  if (vertical == "b") {
    baseline = b.top + b.height - block + 0.85 * size;
  } else if (vertical == "t") {
    baseline = b.top + 0.85 * size + 3.6;
  }
  svg.textBlock(shape.lines, x, baseline, anchor, {color, size, shape.bold});
}

}  // namespace orvane::slides
