/*
 * Reads how a DrawingML shape looks from its spPr, its style and placeholder inheritance into a
 * ShapeRecord. readShapeDesign settles geometry first, then fill, outline and effects. Each
 * follows a precedence: the shape's own spPr, then the style's reference into the theme, and for
 * fill and outline a placeholder's inherited layout or master look. Custom geometry becomes
 * command lists whose guide values are evaluated for the shape's size, with both paths and
 * commands capped.
 */
#include "slides/shape_design.h"

#include <cmath>

#include "slides/effects.h"
#include "slides/guide_formulas.h"
#include "slides/placeholder_look.h"

namespace orvane::slides {
namespace {

// Limits on custom geometry: paths beyond 64 are skipped, and every path of the element draws on
// the same command budget.
constexpr std::size_t kMaxPaths = 64;
constexpr std::size_t kMaxCommands = 20000;

// Guides of the form "val N" by name; other formulas are not evaluated.
std::map<std::string, double> guideValues(const std::optional<Element>& list) {
  std::map<std::string, double> out;
  if (!list) return out;
  for (const Element& gd : list->children()) {
    if (gd.localName() != "gd") continue;
    const auto fmla = attrText(gd, "fmla");
    // Only literal values are taken, e.g. "val 50000" gives 50000 under the guide's name; any
    // other formula is left out.
    if (!fmla.starts_with("val ")) continue;
    if (auto v = parseDecimal(fmla.substr(4))) out[std::string(attrText(gd, "name"))] = *v;
  }
  return out;
}

// Shadow and glow: the shape's own effect list (an empty one means none), else its style's
// reference into the theme's effect styles; and those its runs ask for.
void readShapeEffects(const DeckContext& context, const Element& element,
                      const std::optional<Element>& spPr, const std::optional<Element>& style,
                      ShapeRecord& shape) {
  // An effectLst in spPr decides the effects even when it yields none, and then the style's
  // effectRef is not consulted.
  bool decided = false;
  if (spPr) {
    for (const Element& child : spPr->children()) {
      if (child.localName() != "effectLst") continue;
      shape.effects = readEffects(context, child);
      decided = true;
      break;
    }
  }
  if (!decided && style) {
    const auto ref = firstByLocalName(style, "effectRef");
    // An idx of 0 or a missing idx means no theme effect, and a colour resolved from the reference
    // is required as well.
    const int idx = static_cast<int>(parseDecimal(attrText(ref, "idx")).value_or(0));
    if (auto phClr = resolveColorValue(context, ref); phClr && idx > 0)
      shape.effects = themeEffects(context, idx, *phClr);
  }
  const auto body = firstByLocalName(element, "txBody");
  if (!body) return;
  for (const Element& list : findByLocalName(*body, "effectLst")) {
    // Only effect lists directly under a run's rPr count, and the first one that yields effects
    // wins.
    if (Element(list.node().parent()).localName() != "rPr") continue;
    if (auto effects = readEffects(context, list)) {
      shape.textEffects = std::move(effects);
      return;
    }
  }
}

}  // namespace

std::vector<CustomPath> readCustomGeometry(const Element& custGeom, double w, double h) {
  std::vector<CustomPath> out;
  GuideValues guides(w, h);
  // Adjust values are defined before the guide list, and point coordinates are then resolved
  // through the same table.
  guides.define(firstByLocalName(custGeom, "avLst"));
  guides.define(firstByLocalName(custGeom, "gdLst"));
  auto value = [&](std::string_view text) { return guides.operand(text); };
  // Counts every child of every path against kMaxCommands, known or not.
  std::size_t commands = 0;
  const auto list = firstByLocalName(custGeom, "pathLst");
  if (!list) return out;
  for (const Element& path : list->children()) {
    if (path.localName() != "path" || out.size() >= kMaxPaths) continue;
    CustomPath p;
    p.w = std::fmax(0, parseDecimal(attrText(path, "w")).value_or(0));
    p.h = std::fmax(0, parseDecimal(attrText(path, "h")).value_or(0));
    // A missing, zero or negative path size takes the shape's size when that is finite and
    // positive; otherwise it stays 0.
    if (p.w == 0 && std::isfinite(w) && w > 0) p.w = w;
    if (p.h == 0 && std::isfinite(h) && h > 0) p.h = h;
    // Only fill="none" turns filling off, and stroke is off only for "0" or "false", so absent
    // attributes leave both on.
    p.fill = attrText(path, "fill") != "none";
    const auto stroke = attrText(path, "stroke");
    p.stroke = !(stroke == "0" || stroke == "false");
    for (const Element& c : path.children()) {
      if (++commands > kMaxCommands) break;
      const auto name = c.localName();
      PathCommand cmd;
      auto points = [&] {
        for (const Element& pt : c.children()) {
          if (pt.localName() != "pt") continue;
          cmd.v.push_back(value(attrText(pt, "x")));
          cmd.v.push_back(value(attrText(pt, "y")));
        }
      };
      if (name == "moveTo") {
        cmd.op = 'M', points();
      } else if (name == "lnTo") {
        cmd.op = 'L', points();
      } else if (name == "cubicBezTo") {
        cmd.op = 'C', points();
      } else if (name == "quadBezTo") {
        cmd.op = 'Q', points();
      } else if (name == "arcTo") {
        cmd.op = 'A';
        // Angles are stored in 60000ths of a degree, so stAng 5400000 becomes 90; the radii stay
        // in path units.
        cmd.v = {value(attrText(c, "wR")), value(attrText(c, "hR")),
                 value(attrText(c, "stAng")) / 60000,
                 value(attrText(c, "swAng")) / 60000};
      } else if (name == "close") {
        cmd.op = 'Z';
      } else {
        // Unknown commands are dropped but have already used up budget.
        continue;
      }
      p.cmds.push_back(std::move(cmd));
    }
    out.push_back(std::move(p));
  }
  return out;
}

void readShapeDesign(DeckContext& context, const Element& element, bool isPicture,
                     const RelsById& rels, ShapeRecord& shape) {
  const auto spPr = firstByLocalName(element, "spPr");
  const auto xfrm = firstByLocalName(spPr, "xfrm");
  // Rotation is in 60000ths of a degree. fmod keeps it under one turn, so 27000000 becomes 90, and
  // negative values stay negative.
  if (auto rot = parseDecimal(attrText(xfrm, "rot"))) shape.rot = std::fmod(*rot / 60000, 360);
  auto flag = [&](std::string_view name) {
    const auto v = attrText(xfrm, name);
    return v == "1" || v == "true";
  };
  shape.flipH = flag("flipH"), shape.flipV = flag("flipV");

  if (const auto prst = firstByLocalName(spPr, "prstGeom")) {
    shape.geometry = std::string(attrText(prst, "prst"));
    // Only literal "val" guides of the preset's avLst become adjustments, by guide name.
    for (auto& [name, v] : guideValues(firstByLocalName(prst, "avLst"))) shape.adjust[name] = v;
  } else if (const auto cust = firstByLocalName(spPr, "custGeom")) {
    const auto ext = firstByLocalName(xfrm, "ext");
    shape.customPaths = readCustomGeometry(*cust, numAttr(ext, "cx"), numAttr(ext, "cy"));
  }

  const auto style = firstByLocalName(element, "style");
  // Only the spPr's own children count: a fill inside its `ln` is the outline's.
  FillResult fill = resolveFill(context, spPr, rels);
  // Pictures skip the style's fill, and a fillRef idx of 0 adds no fill.
  if (!fill.decided && !isPicture && style) {
    const auto ref = firstByLocalName(style, "fillRef");
    const int idx = static_cast<int>(parseDecimal(attrText(ref, "idx")).value_or(0));
    if (auto phClr = resolveColorValue(context, ref); phClr && idx > 0) {
      if (auto themed = themeFill(context, idx, *phClr)) fill = std::move(*themed);
    }
  }
  // A placeholder that names no fill or outline of its own takes its layout's, then its
  // master's.
  const auto ph = firstByLocalName(firstByLocalName(element, "nvPr"), "ph");
  std::optional<PlaceholderLook> inherited;
  // Inheritance applies only to placeholders without a style element, and never to pictures.
  if (ph && !style && !isPicture) inherited = inheritedLook(context, context.textLayout, *ph);
  if (inherited && !fill.decided) {
    fill = inherited->fill;
    // The picture is moved through a one-element shape list so that chargeCopiedPictures can count
    // it like any copied shape, and then moved back.
    if (fill.img && !fill.img->empty()) {  // each further use of the picture is charged
      std::vector<ShapeRecord> copied(1);
      copied[0].img = std::move(*fill.img);
      chargeCopiedPictures(context, copied);
      fill.img = std::move(copied[0].img);
    }
  }
  if (!isPicture) {
    shape.fill = fill.fill;
    shape.img = fill.img.value_or("");
    shape.fillAlpha = fill.alpha;
    shape.paint = fill.paint;
    shape.crop = fill.crop;
    shape.tile = fill.tile;
  } else {
    // A picture takes only the crop of its blipFill here; the shape's fill fields are left as they
    // were.
    shape.crop = cropOf(firstByLocalName(element, "blipFill"));
  }

  LineStyle line;
  // Starting with no colour means an outline is kept only if one of the layers below sets a
  // colour.
  line.color.clear();
  if (inherited && inherited->line) line = *inherited->line;
  // The layers apply in order: inherited look, then the lnRef theme line, then spPr's ln resolved
  // over what came before, so each can override parts of the earlier ones.
  if (style) {
    const auto ref = firstByLocalName(style, "lnRef");
    const int idx = static_cast<int>(parseDecimal(attrText(ref, "idx")).value_or(0));
    if (auto phClr = resolveColorValue(context, ref); phClr && idx > 0) {
      if (auto themed = themeLine(context, idx, *phClr)) line = *themed;
    }
  }
  if (spPr) {
    for (const Element& child : spPr->children()) {
      if (child.localName() == "ln") {
        line = resolveLine(context, child, line);
        break;
      }
    }
  }
  if (!line.color.empty()) shape.line = line;
  // Effects are read last and do not depend on the fill or outline decided above.
  readShapeEffects(context, element, spPr, style, shape);
}

}  // namespace orvane::slides
