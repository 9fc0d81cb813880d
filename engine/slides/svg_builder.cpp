#include "slides/svg_builder.h"

#include <algorithm>
#include <cmath>

#include "containers/xml_text.h"
#include "containers/xml_tree.h"
#include "slides/slide_renderer.h"
#include "slides/text_fit.h"

namespace orvane::slides::svg {

// Three decimals are far below what a slide can show; the trimmed form keeps drawings
// small and stable. Written by hand: a drawing holds thousands of numbers, and printf is
// a noticeable share of drawing time in the WebAssembly build.
std::string num(double v) {
  if (!std::isfinite(v)) return "0";
  long long thousandths = std::llround(std::clamp(v, -1e9, 1e9) * 1000);
  std::string s;
  if (thousandths < 0) s += '-', thousandths = -thousandths;
  s += std::to_string(thousandths / 1000);
  if (int frac = static_cast<int>(thousandths % 1000); frac != 0) {
    char digits[4] = {static_cast<char>('0' + frac / 100), static_cast<char>('0' + frac / 10 % 10),
                      static_cast<char>('0' + frac % 10), 0};
    int len = 3;
    while (digits[len - 1] == '0') --len;
    s += '.';
    s.append(digits, len);
  }
  if (s == "-0") s = "0";
  return s;
}

std::string text(std::string_view raw) {
  return xml::escape(xml::safeText(raw, {.verticalTab = " "}));
}

void SvgBuilder::rect(const Box& b, std::string_view fill, double radius) {
  out += "<rect x=\"" + num(b.left) + "\" y=\"" + num(b.top) + "\" width=\"" + num(b.width) +
         "\" height=\"" + num(b.height) + "\" fill=\"";
  out += fill;
  out += '"';
  if (radius > 0) out += " rx=\"" + num(radius) + '"';
  out += "/>";
}

void SvgBuilder::image(const Box& b, std::string_view dataUri) {
  if (!isDrawableImage(dataUri)) return;
  out += "<image x=\"" + num(b.left) + "\" y=\"" + num(b.top) + "\" width=\"" + num(b.width) +
         "\" height=\"" + num(b.height) + "\" preserveAspectRatio=\"none\" href=\"";
  out += dataUri;  // checked: base64 characters only
  out += "\"/>";
}

void SvgBuilder::textBlock(const std::vector<std::string>& lines, double x, double firstBaseline,
                           std::string_view anchor, const TextStyle& style) {
  out += "<text x=\"" + num(x) + "\" y=\"" + num(firstBaseline) + "\" fill=\"";
  out += style.color;
  out += "\" font-size=\"" + num(style.size) + "\" font-weight=\"" + (style.bold ? "700" : "400") +
         "\" font-family=\"";
  out += kFontFamilyAttr;
  out += "\" text-anchor=\"";
  out += anchor;
  out += "\" xml:space=\"preserve\">";
  double advance = style.size * kLineHeightFactor;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += "<tspan x=\"" + num(x) + "\" y=\"" + num(firstBaseline + advance * i) + "\">";
    std::string drawn = text(lines[i]);
    out += drawn.empty() ? " " : drawn;  // an empty line keeps its place
    out += "</tspan>";
  }
  out += "</text>";
}

}  // namespace orvane::slides::svg
