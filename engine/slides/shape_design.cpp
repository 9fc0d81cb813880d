#include "slides/shape_design.h"

#include <cmath>

namespace orvane::slides {
namespace {

constexpr std::size_t kMaxPaths = 64;
constexpr std::size_t kMaxCommands = 20000;

// Guides of the form "val N" by name; other formulas are not evaluated.
std::map<std::string, double> guideValues(const std::optional<Element>& list) {
  std::map<std::string, double> out;
  if (!list) return out;
  for (const Element& gd : list->children()) {
    if (gd.localName() != "gd") continue;
    const auto fmla = attrText(gd, "fmla");
    if (!fmla.starts_with("val ")) continue;
    if (auto v = parseDecimal(fmla.substr(4))) out[std::string(attrText(gd, "name"))] = *v;
  }
  return out;
}

double value(std::string_view text, const std::map<std::string, double>& guides) {
  if (auto v = parseDecimal(text)) return *v;
  if (auto it = guides.find(std::string(text)); it != guides.end()) return it->second;
  return 0;
}

}  // namespace

std::vector<CustomPath> readCustomGeometry(const Element& custGeom) {
  std::vector<CustomPath> out;
  auto guides = guideValues(firstByLocalName(custGeom, "avLst"));
  for (auto& [k, v] : guideValues(firstByLocalName(custGeom, "gdLst"))) guides[k] = v;
  std::size_t commands = 0;
  const auto list = firstByLocalName(custGeom, "pathLst");
  if (!list) return out;
  for (const Element& path : list->children()) {
    if (path.localName() != "path" || out.size() >= kMaxPaths) continue;
    CustomPath p;
    p.w = std::fmax(0, parseDecimal(attrText(path, "w")).value_or(0));
    p.h = std::fmax(0, parseDecimal(attrText(path, "h")).value_or(0));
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
          cmd.v.push_back(value(attrText(pt, "x"), guides));
          cmd.v.push_back(value(attrText(pt, "y"), guides));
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
        cmd.v = {value(attrText(c, "wR"), guides), value(attrText(c, "hR"), guides),
                 value(attrText(c, "stAng"), guides) / 60000,
                 value(attrText(c, "swAng"), guides) / 60000};
      } else if (name == "close") {
        cmd.op = 'Z';
      } else {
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
  if (auto rot = parseDecimal(attrText(xfrm, "rot"))) shape.rot = std::fmod(*rot / 60000, 360);
  auto flag = [&](std::string_view name) {
    const auto v = attrText(xfrm, name);
    return v == "1" || v == "true";
  };
  shape.flipH = flag("flipH"), shape.flipV = flag("flipV");

  if (const auto prst = firstByLocalName(spPr, "prstGeom")) {
    shape.geometry = std::string(attrText(prst, "prst"));
    for (auto& [name, v] : guideValues(firstByLocalName(prst, "avLst"))) shape.adjust[name] = v;
  } else if (const auto cust = firstByLocalName(spPr, "custGeom")) {
    shape.customPaths = readCustomGeometry(*cust);
  }

  const auto style = firstByLocalName(element, "style");
  // Only the spPr's own children count: a fill inside its `ln` is the outline's.
  FillResult fill = resolveFill(context, spPr, rels);
  if (!fill.decided && !isPicture && style) {
    const auto ref = firstByLocalName(style, "fillRef");
    const int idx = static_cast<int>(parseDecimal(attrText(ref, "idx")).value_or(0));
    if (auto phClr = resolveColorValue(context, ref); phClr && idx > 0) {
      if (auto themed = themeFill(context, idx, *phClr)) fill = std::move(*themed);
    }
  }
  if (!isPicture) {
    shape.fill = fill.fill;
    shape.img = fill.img.value_or("");
    shape.fillAlpha = fill.alpha;
    shape.paint = fill.paint;
    shape.crop = fill.crop;
  } else {
    shape.crop = cropOf(firstByLocalName(element, "blipFill"));
  }

  LineStyle line;
  line.color.clear();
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
}

}  // namespace orvane::slides
