#include "slides/text_renderer.h"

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

void drawTextShape(svg::SvgBuilder& svg, const svg::Box& b, const ShapeRecord& shape,
                   std::string_view color, double size) {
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
