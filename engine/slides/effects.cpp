/*
 * Reads effect lists into Effects values and writes them out as SVG filters. readEffects walks the
 * children of an effect list and keeps the first outer shadow, the first usable glow and the last
 * soft edge. Lengths are stored in EMU and clamped to caps given in points. themeEffects picks the
 * theme's idx-th effect style and hands its effect list to readEffects, with the reference's
 * colour as phClr. The two filter writers convert EMU to points, append a <defs><filter> to `out`
 * under an id from `ids`, and return the url reference, or "" when there is nothing to draw.
 */
#include "slides/effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "slides/slide_renderer.h"
#include "slides/svg_builder.h"

namespace orvane::slides {
namespace {

// Converts EMU to points. For example, a blurRad of 50800 EMU is 4 pt.
constexpr double kEmuPerPt = 12700;
// Blur and reach beyond these (points) add nothing a viewer would miss, and cost a lot.
constexpr double kMaxBlur = 40, kMaxDistance = 100, kMaxGlow = 40, kMaxSoftEdge = 40;

// A missing or unparsable attribute reads as 0, and a negative value becomes 0. The cap is
// converted to EMU, so a blurRad of 1000000 with maxPt 40 is stored as 508000.
double length(const Element& e, std::string_view name, double maxPt) {
  const double v = parseDecimal(attrText(e, name)).value_or(0);
  return std::clamp(v, 0.0, maxPt * kEmuPerPt);
}

// Glow passes "" as the fallback, so a glow whose colour does not resolve fails isHexColor below
// and is dropped.
ColorValue colourOf(const DeckContext& context, const Element& e, const ColorValue* phClr,
                    std::string fallback) {
  if (auto c = resolveColorValue(context, e, phClr)) return *c;
  return {std::move(fallback), 1};
}

// Clamped to 0..1 before formatting, because resolved alphas and fuzzed Effects can lie outside
// that range.
std::string opacity(double alpha) { return svg::num(std::clamp(alpha, 0.0, 1.0)); }

}  // namespace

std::optional<Effects> readEffects(const DeckContext& context, const std::optional<Element>& list,
                                   const ColorValue* phClr) {
  if (!list) return std::nullopt;
  Effects out;
  // Only the first outerShdw and the first kept glow count, guarded by the empty checks. Each
  // softEdge overwrites the last one, and any other child is ignored.
  for (const Element& e : list->children()) {
    const auto name = e.localName();
    if (name == "outerShdw" && !out.shadow) {
      Shadow s;
      s.blur = length(e, "blurRad", kMaxBlur);
      s.dist = length(e, "dist", kMaxDistance);
      // dir is in 60000ths of a degree, so 5400000 gives 90. fmod keeps the sign, which means a
      // negative dir stays negative, for example -90.
      s.dir = std::fmod(parseDecimal(attrText(e, "dir")).value_or(0) / 60000, 360);
      const ColorValue c = colourOf(context, e, phClr, "#000000");
      s.color = c.color, s.alpha = c.alpha;
      out.shadow = s;
    } else if (name == "glow" && !out.glow) {
      Glow g;
      g.radius = length(e, "rad", kMaxGlow);
      const ColorValue c = colourOf(context, e, phClr, "");
      g.color = c.color, g.alpha = c.alpha;
      // A glow with no radius or with a non-hex colour is not stored, so a later glow in the list
      // can still take its place.
      if (g.radius > 0 && isHexColor(g.color)) out.glow = g;
    } else if (name == "softEdge") {
      out.softEdge = length(e, "rad", kMaxSoftEdge);
    }
  }
  // A list holding only unusable entries is reported as no effects at all. A softEdge of 0 does
  // not count.
  if (!out.shadow && !out.glow && !(out.softEdge > 0)) return std::nullopt;
  return out;
}

std::optional<Effects> themeEffects(const DeckContext& context, int idx, const ColorValue& phClr) {
  const auto* theme = context.currentTheme();
  // idx is 1-based, so 0 and negative values find nothing, as does a missing theme.
  if (!theme || !theme->theme || idx < 1) return std::nullopt;
  const auto list = firstByLocalName(documentNode(*theme->theme), "effectStyleLst");
  if (!list) return std::nullopt;
  // Every child of effectStyleLst is counted, so idx 2 is the second child. A style without an
  // effectLst yields nullopt through readEffects.
  int i = 0;
  for (const Element& style : list->children()) {
    if (++i == idx) return readEffects(context, firstByLocalName(style, "effectLst"), &phClr);
  }
  return std::nullopt;
}

std::string effectFilter(std::string& out, DrawingIds& ids, const Effects& effects,
                         const GeometryBox& box) {
  // A shadow or glow whose colour is not hex is skipped here, even if it was stored in Effects.
  const Shadow* shadow =
      effects.shadow && isHexColor(effects.shadow->color) ? &*effects.shadow : nullptr;
  const Glow* glow = effects.glow && isHexColor(effects.glow->color) ? &*effects.glow : nullptr;
  if (!shadow && !glow) return {};
  double reach = 0, dx = 0, dy = 0;
  if (shadow) {
    // Angle to radians and distance to points. For example, dist 38100 at dir 90 gives dx ≈ 0 and
    // dy = 3, a shadow 3 pt downward in SVG's y-down space.
    const double a = shadow->dir * std::numbers::pi / 180, d = shadow->dist / kEmuPerPt;
    dx = d * std::cos(a), dy = d * std::sin(a);
    // The shadow's reach is its offset along both axes plus twice its blur. That is enough for the
    // Gaussian tail to fade before the region clips it.
    reach = std::max(reach, std::fabs(dx) + std::fabs(dy) + shadow->blur / kEmuPerPt * 2);
  }
  if (glow) reach = std::max(reach, glow->radius / kEmuPerPt * 2);
  // Measured in the drawing's own space so that lines (a box with no height) keep theirs;
  // wide enough for the box turned any way and for text running past its bottom.
  const double r = std::hypot(box.width, box.height) / 2 + reach + 2;
  const double cx = box.left + box.width / 2, cy = box.top + box.height / 2;
  const std::string id = ids.make('f');
  // The region is a square of side 2r around the box centre, stretched by half the box height
  // above and below. So a 100×0 line still gets a square about 104 pt wide plus twice the reach.
  out += "<defs><filter id=\"" + id + "\" filterUnits=\"userSpaceOnUse\" x=\"" + svg::num(cx - r) +
         "\" y=\"" + svg::num(cy - r - box.height / 2) + "\" width=\"" + svg::num(2 * r) +
         "\" height=\"" + svg::num(2 * r + box.height) + "\">";
  // Collects the effect results in the order they are written.
  std::string merge;
  if (shadow) {
    // stdDeviation is half the blur radius in points. The blurred alpha is offset and then
    // coloured by compositing the flood "in" it, so the shadow takes the shape's outline.
    out += "<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"" +
           svg::num(shadow->blur / kEmuPerPt / 2) + "\"/><feOffset dx=\"" + svg::num(dx) +
           "\" dy=\"" + svg::num(dy) + "\" result=\"so\"/><feFlood flood-color=\"" + shadow->color +
           "\" flood-opacity=\"" + opacity(shadow->alpha) +
           "\"/><feComposite operator=\"in\" in2=\"so\" result=\"shadow\"/>";
    merge += "<feMergeNode in=\"shadow\"/>";
  }
  if (glow) {
    // The alpha is dilated by half the glow radius and blurred by a quarter. For example, rad
    // 127000 (10 pt) gives dilate 5 and stdDeviation 2.5.
    const double r = glow->radius / kEmuPerPt;
    out += "<feMorphology in=\"SourceAlpha\" operator=\"dilate\" radius=\"" + svg::num(r / 2) +
           "\"/><feGaussianBlur stdDeviation=\"" + svg::num(r / 4) +
           "\" result=\"go\"/><feFlood flood-color=\"" + glow->color + "\" flood-opacity=\"" +
           opacity(glow->alpha) + "\"/><feComposite operator=\"in\" in2=\"go\" result=\"glow\"/>";
    merge += "<feMergeNode in=\"glow\"/>";
  }
  // SourceGraphic is merged last, so the shape is painted over its shadow and glow.
  out += "<feMerge>" + merge + "<feMergeNode in=\"SourceGraphic\"/></feMerge></filter></defs>";
  return "url(#" + id + ")";
}

std::string softEdgeFilter(std::string& out, DrawingIds& ids, const Effects& effects,
                           const GeometryBox& box) {
  // A soft edge of zero, a negative one or NaN leaves the edges hard.
  if (!(effects.softEdge > 0)) return {};
  // The shape's own alpha shrunk by a little over half the radius and blurred back out:
  // full inside, fading to nothing at the outline (as LibreOffice's renders fade). The
  // region is the box turned any way.
  const double radius = std::min(effects.softEdge / kEmuPerPt, kMaxSoftEdge);
  // Unlike effectFilter, nothing reaches outside the shape, so the region is only the box's
  // turning circle plus 2 pt.
  const double r = std::hypot(box.width, box.height) / 2 + 2;
  const double cx = box.left + box.width / 2, cy = box.top + box.height / 2;
  const std::string id = ids.make('f');
  out += "<defs><filter id=\"" + id + "\" filterUnits=\"userSpaceOnUse\" x=\"" + svg::num(cx - r) +
         "\" y=\"" + svg::num(cy - r) + "\" width=\"" + svg::num(2 * r) + "\" height=\"" +
         svg::num(2 * r) + "\"><feMorphology in=\"SourceAlpha\" operator=\"erode\" radius=\"" +
         svg::num(radius * 0.6) + "\"/><feGaussianBlur stdDeviation=\"" + svg::num(radius / 3) +
         "\" result=\"edge\"/><feComposite in=\"SourceGraphic\" in2=\"edge\" operator=\"in\"/>"
         "</filter></defs>";
  return "url(#" + id + ")";
}

}  // namespace orvane::slides
