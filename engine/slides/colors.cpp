/*
 * Turns DrawingML colour, fill and outline elements into concrete values. loadThemeColors caches
 * each master's colour map and theme colour scheme in the DeckContext and makes them current, so
 * it must run before that master's colours are resolved. resolveColorValue picks a base colour
 * from an srgbClr, sysClr, schemeClr or prstClr child, then applyModifiers applies its children in
 * order, in HSL or in linear light. Fills, outlines and the theme's style-matrix entries, found
 * through themeListEntry, all get their colours from it, with phClr standing in for the
 * referencing colour.
 */
#include "slides/colors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "containers/xml_tree.h"
#include "slides/picture_size.h"

namespace orvane::slides {

std::optional<std::string> hexColor(std::string_view digits) {
  // Exactly six hex digits are accepted; a leading '#' or a three-digit form is refused.
  if (digits.size() != 6) return std::nullopt;
  std::string out = "#";
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

void loadThemeColors(DeckContext& context, const std::string& masterPart) {
  if (masterPart.empty() || !context.zip) return;
  // There is one cache entry per master part. A later call for the same master skips reading and
  // only switches the current maps. The entry is kept even when its parts could not be read.
  auto [it, fresh] = context.themes.try_emplace(masterPart);
  DeckContext::ThemeData& data = it->second;
  if (fresh) {
    if (auto text = readPart(*context.zip, masterPart)) {
      const auto doc = xml::Document::parse(*text);
      const auto map = firstByLocalName(documentNode(doc), "clrMap");
      static constexpr std::array kNames = {"bg1",     "tx1",     "bg2",     "tx2",
                                            "accent1", "accent2", "accent3", "accent4",
                                            "accent5", "accent6", "hlink",   "folHlink"};
      for (const char* name : kNames) {
        const auto value = attrText(map, name);
        if (!value.empty()) data.clrMap[name] = std::string(value);
      }
    }
    // The theme is the master's relationship of type theme. Its own relationships are kept so that
    // pictures in the theme's fill lists can be found.
    const auto themePart = readRels(*context.zip, masterPart).byType["theme"];
    if (auto text = readPart(*context.zip, themePart)) {
      data.themeRels = readRels(*context.zip, themePart).byId;
      auto doc = std::make_shared<xml::Document>(xml::Document::parse(*text));
      if (const auto scheme = firstByLocalName(documentNode(*doc), "clrScheme")) {
        for (const Element& child : scheme->children()) {
          std::string_view value = attrText(firstByLocalName(child, "srgbClr"), "val");
          if (value.empty()) value = attrText(firstByLocalName(child, "sysClr"), "lastClr");
          // Scheme entries are keyed by element name (dk1, accent1 and so on) and stored without
          // the '#'. resolveColorValue passes them back through hexColor, which takes six digits
          // only.
          if (auto hex = hexColor(value)) data.themeMap[std::string(child.localName())] = hex->substr(1);
        }
      }
      data.theme = std::move(doc);
    }
  }
  // resolveColorValue reads these copies, so the master loaded last decides which colours scheme
  // names resolve to.
  context.currentMaster = masterPart;
  context.clrMap = data.clrMap;
  context.themeMap = data.themeMap;
}

namespace {

struct Rgb {
  double r, g, b;  // 0..1, sRGB
};

std::optional<Rgb> parseHex(std::string_view hex) {
  if (hex.size() != 7) return std::nullopt;
  unsigned v = 0;
  for (char c : hex.substr(1)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    v = v * 16 + (std::isdigit(static_cast<unsigned char>(c))
                      ? c - '0'
                      : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
  }
  // The 24-bit value splits into bytes scaled to 0..1: #FF8000 gives r 1, g 128/255 ≈ 0.502 and b
  // 0.
  return Rgb{(v >> 16 & 255) / 255.0, (v >> 8 & 255) / 255.0, (v & 255) / 255.0};
}

std::string toHex(const Rgb& c) {
  // Channels are clamped before rounding. 0.5 becomes 128 (127.5 rounds away from zero), and
  // anything a modifier pushed past 1 becomes FF.
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  char out[8];
  std::snprintf(out, sizeof out, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return out;
}

double toLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double toSrgb(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

struct Hsl {
  double h, s, l;
};

Hsl toHsl(const Rgb& c) {
  const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  Hsl out{0, 0, (mx + mn) / 2};
  const double d = mx - mn;
  if (d <= 0) return out;
  out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == c.r)
    out.h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
  else if (mx == c.g)
    out.h = (c.b - c.r) / d + 2;
  else
    out.h = (c.r - c.g) / d + 4;
  // Hue comes out as a fraction of a turn, 0..1, rather than degrees. Pure red gives 0, and pure
  // green, where c.g is largest, gives 2/6 = 1/3.
  out.h /= 6;
  return out;
}

Rgb fromHsl(Hsl c) {
  // Modifiers can push saturation and lightness outside 0..1, so they are clamped here. Hue is not
  // clamped; the hue helper wraps it instead.
  c.s = std::clamp(c.s, 0.0, 1.0), c.l = std::clamp(c.l, 0.0, 1.0);
  if (c.s == 0) return {c.l, c.l, c.l};
  auto hue = [](double p, double q, double t) {
    // t is wrapped by one whole turn, which covers the ±1/3 offsets applied below to a hue in
    // 0..1.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s, p = 2 * c.l - q;
  return {hue(p, q, c.h + 1.0 / 3), hue(p, q, c.h), hue(p, q, c.h - 1.0 / 3)};
}

// The named colours decks use most; the rest of the preset list is rare.
std::optional<std::string> presetColor(std::string_view name) {
  static const std::map<std::string_view, std::string_view> kPresets = {
      {"black", "#000000"}, {"white", "#FFFFFF"},  {"red", "#FF0000"},    {"green", "#008000"},
      {"blue", "#0000FF"},  {"yellow", "#FFFF00"}, {"gray", "#808080"},   {"grey", "#808080"},
      {"orange", "#FFA500"}, {"purple", "#800080"}, {"ltGray", "#D3D3D3"}, {"dkGray", "#A9A9A9"},
      {"navy", "#000080"},  {"silver", "#C0C0C0"}, {"cyan", "#00FFFF"},   {"magenta", "#FF00FF"}};
  auto it = kPresets.find(name);
  // A preset outside this table gives nothing, which leaves resolveColorValue with no colour.
  if (it == kPresets.end()) return std::nullopt;
  return std::string(it->second);
}

// The modifiers of one colour element, in document order, as DrawingML applies them.
ColorValue applyModifiers(const Element& colorElement, ColorValue value) {
  auto rgb = parseHex(value.color);
  // A colour that does not parse as '#RRGGBB' is returned with none of its modifiers applied.
  if (!rgb) return value;
  Rgb c = *rgb;
  for (const Element& m : colorElement.children()) {
    const auto name = m.localName();
    // Values are in thousandths of a percent, so val 75000 is 0.75. A missing val reads as 1.
    const double v = parseDecimal(attrText(m, "val")).value_or(100000) / 100000;
    if (name == "alpha") {
      value.alpha = std::clamp(v, 0.0, 1.0);
    } else if (name == "alphaMod") {
      value.alpha = std::clamp(value.alpha * v, 0.0, 1.0);
    } else if (name == "alphaOff") {
      value.alpha = std::clamp(value.alpha + v, 0.0, 1.0);
    } else if (name == "lumMod" || name == "lumOff" || name == "satMod" || name == "satOff" ||
               name == "hueOff" || name == "hueMod") {
      // Each HSL modifier is a separate round trip, so document order matters. lumMod 75000
      // followed by lumOff 25000 turns lightness 0.4 into 0.4·0.75 + 0.25 = 0.55.
      Hsl h = toHsl(c);
      if (name == "lumMod") h.l *= v;
      if (name == "lumOff") h.l += v;
      if (name == "satMod") h.s *= v;
      if (name == "satOff") h.s += v;
      if (name == "hueMod") h.h = std::fmod(h.h * v, 1.0);
      // v·100000 recovers the raw val, which is in 60000ths of a degree. Dividing by 60000 and
      // then 360 makes it a fraction of a turn. Adding 1 keeps fmod non-negative for offsets down
      // to one full negative turn.
      if (name == "hueOff") h.h = std::fmod(h.h + v * 100000 / 60000 / 360 + 1, 1.0);
      c = fromHsl(h);
    } else if (name == "tint" || name == "shade") {
      // Both work on linear light: a tint moves towards white, a shade towards black.
      double* channels[] = {&c.r, &c.g, &c.b};
      for (double* ch : channels) {
        double lin = toLinear(*ch);
        // Example: tint 40000 on black takes linear 0 to 1 - 1·0.4 = 0.6, which converts back to
        // about 0.80 in sRGB.
        lin = name == "tint" ? 1 - (1 - lin) * v : lin * v;
        *ch = toSrgb(lin);
      }
    } else if (name == "inv") {
      c = {1 - c.r, 1 - c.g, 1 - c.b};
    } else if (name == "gray") {
      // A weighted luminance: pure green becomes a grey of 0.59.
      const double g = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
      c = {g, g, g};
    }
  }
  value.color = toHex(c);
  return value;
}

}  // namespace

std::optional<ColorValue> resolveColorValue(const DeckContext& context,
                                            const std::optional<Element>& container,
                                            const ColorValue* phClr) {
  if (!container) return std::nullopt;
  // The colour element: the first of the known kinds below the container.
  std::optional<Element> element;
  std::optional<std::string> base;
  // The kinds are tried in the order srgbClr, sysClr, schemeClr, prstClr. An srgbClr or sysClr
  // with an empty value is passed over for the next kind.
  if (auto srgb = firstByLocalName(container, "srgbClr");
      srgb && !attrText(srgb, "val").empty()) {
    element = srgb, base = hexColor(attrText(srgb, "val"));
  } else if (auto sys = firstByLocalName(container, "sysClr");
             sys && !attrText(sys, "lastClr").empty()) {
    element = sys, base = hexColor(attrText(sys, "lastClr"));
  } else if (auto scheme = firstByLocalName(container, "schemeClr")) {
    element = scheme;
    const std::string name(attrText(scheme, "val"));
    if (name == "phClr") {
      if (!phClr) return std::nullopt;
      base = phClr->color;
    } else {
      // A scheme name goes through the master's colour map first (tx1 may map to dk1), then
      // through the theme's scheme. A name the map lacks is looked up as it stands.
      std::string mapped = name;
      if (context.clrMap) {
        if (auto m = context.clrMap->find(name); m != context.clrMap->end()) mapped = m->second;
      }
      if (context.themeMap) {
        if (auto t = context.themeMap->find(mapped); t != context.themeMap->end())
          base = hexColor(t->second);
      }
      // Without a theme colour, the background and text names fall back to fixed colours; any
      // other scheme name gives nothing.
      if (!base && (name == "bg1" || name == "lt1")) base = "#FFFFFF";
      if (!base && (name == "tx1" || name == "dk1")) base = "#1A2233";
    }
  } else if (auto preset = firstByLocalName(container, "prstClr")) {
    element = preset, base = presetColor(attrText(preset, "val"));
  }
  if (!base) return std::nullopt;
  ColorValue value{*base, 1};
  // A phClr base keeps the referencing colour's alpha, and the element's own alpha modifiers then
  // apply on top of it.
  if (phClr && element && attrText(element, "val") == "phClr") value.alpha = phClr->alpha;
  return applyModifiers(*element, value);
}

std::optional<std::string> resolveColor(const DeckContext& context,
                                        const std::optional<Element>& container) {
  auto value = resolveColorValue(context, container);
  if (!value) return std::nullopt;
  return value->color;
}

std::optional<Crop> cropOf(const std::optional<Element>& blipFill) {
  const auto rect = firstByLocalName(blipFill, "srcRect");
  if (!rect) return std::nullopt;
  auto part = [&](std::string_view name) {
    // srcRect values are in thousandths of a percent of the picture, so 25000 crops a quarter.
    // Negative values, down to -10, extend the picture outward.
    return std::clamp(parseDecimal(attrText(rect, name)).value_or(0) / 100000, -10.0, 0.99);
  };
  Crop crop{part("l"), part("t"), part("r"), part("b")};
  if (crop.l == 0 && crop.t == 0 && crop.r == 0 && crop.b == 0) return std::nullopt;
  // When opposite sides together remove 99% or more, almost nothing is left, so no crop is
  // returned. For example, l 30000 with r 70000 sums to 1.0.
  if (crop.l + crop.r >= 0.99 || crop.t + crop.b >= 0.99) return std::nullopt;
  return crop;
}

std::optional<Tile> tileOf(const Element& blipFill, const std::string& picture) {
  const auto tile = firstByLocalName(blipFill, "tile");
  if (!tile) return std::nullopt;
  Tile out;
  auto scale = [&](std::string_view name) {
    const double v = parseDecimal(attrText(tile, name)).value_or(100000) / 100000;
    // The absolute value is taken, so a negative scale is not kept, and the result is held between
    // 1% and 100 times.
    return std::clamp(std::fabs(v), 0.01, 100.0);
  };
  out.sx = scale("sx"), out.sy = scale("sy");
  out.tx = std::clamp(parseDecimal(attrText(tile, "tx")).value_or(0), -1e8, 1e8);
  out.ty = std::clamp(parseDecimal(attrText(tile, "ty")).value_or(0), -1e8, 1e8);
  const auto flip = attrText(tile, "flip");
  if (flip == "x" || flip == "y" || flip == "xy") out.flip = std::string(flip);
  const auto [w, h] = pictureSize(picture);
  out.pictureW = w * 9525, out.pictureH = h * 9525;
  return out;
}

FillResult fillFromElement(DeckContext& context, const Element& child,
                           const std::map<std::string, std::string>& relsById,
                           const ColorValue* phClr) {
  FillResult out;
  const auto name = child.localName();
  if (name == "solidFill") {
    // decided is set for each recognised fill kind even when its colour fails to resolve. That
    // still stops resolveFill at this child.
    out.decided = true;
    if (auto c = resolveColorValue(context, child, phClr)) out.fill = c->color, out.alpha = c->alpha;
  } else if (name == "gradFill") {
    out.decided = true;
    Paint paint;
    for (const Element& gs : findByLocalName(child, "gs")) {
      auto c = resolveColorValue(context, gs, phClr);
      if (!c) continue;
      const double pos = std::clamp(parseDecimal(attrText(gs, "pos")).value_or(0) / 100000, 0.0, 1.0);
      paint.stops.push_back({pos, c->color, c->alpha});
      // At most 64 stops are kept, counted in document order before sorting.
      if (paint.stops.size() >= 64) break;
    }
    // stable_sort keeps stops that share a position in their document order.
    std::stable_sort(paint.stops.begin(), paint.stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.pos < b.pos; });
    if (!paint.stops.empty()) {
      out.fill = paint.stops.front().color;
      const auto path = firstByLocalName(child, "path");
      paint.kind = path ? "radial" : "linear";
      // lin's ang is in 60000ths of a degree, so 5400000 is 90°. A missing lin gives angle 0.
      paint.angle = std::fmod(parseDecimal(attrText(firstByLocalName(child, "lin"), "ang")).value_or(0) / 60000, 360);
      out.paint = std::move(paint);
    }
  } else if (name == "blipFill") {
    out.decided = true;
    const auto embed = attrText(firstByLocalName(child, "blip"), "r:embed");
    if (!embed.empty()) {
      if (auto rel = relsById.find(std::string(embed)); rel != relsById.end()) {
        out.img = pictureForRecord(context, rel->second);
        out.crop = cropOf(child);
        out.tile = tileOf(child, out.img ? *out.img : std::string());
      }
    }
  } else if (name == "pattFill") {
    out.decided = true;
    Paint paint;
    paint.kind = "pattern";
    paint.pattern = std::string(attrText(child, "prst"));
    auto fg = resolveColorValue(context, firstByLocalName(child, "fgClr"), phClr);
    auto bg = resolveColorValue(context, firstByLocalName(child, "bgClr"), phClr);
    // Missing or unresolvable pattern colours default to black on white, and the solid fill falls
    // back to the background colour.
    paint.fg = fg ? fg->color : "#000000";
    paint.bg = bg ? bg->color : "#FFFFFF";
    out.fill = paint.bg;
    out.paint = std::move(paint);
  } else if (name == "noFill") {
    out.decided = true;
  }
  return out;
}

FillResult resolveFill(DeckContext& context, const std::optional<Element>& properties,
                       const std::map<std::string, std::string>& relsById, const ColorValue* phClr) {
  if (!properties) return {};
  // Children that are not fills (xfrm, prstGeom and so on) stay undecided and are skipped; the
  // first child that decides wins.
  for (const Element& child : properties->children()) {
    FillResult out = fillFromElement(context, child, relsById, phClr);
    if (out.decided) return out;
  }
  return {};
}

LineStyle resolveLine(const DeckContext& context, const std::optional<Element>& ln, LineStyle line,
                      const ColorValue* phClr) {
  if (!ln) return line;
  // Negative or unparsable widths keep the base width, and larger widths are capped.
  if (auto w = parseDecimal(attrText(ln, "w")); w && *w >= 0) line.width = std::min(*w, 20116800.0);
  if (auto cap = attrText(ln, "cap"); !cap.empty()) line.cap = std::string(cap);
  for (const Element& child : ln->children()) {
    const auto name = child.localName();
    if (name == "noFill") {
      // noFill clears the colour, so an empty colour means no outline.
      line.color.clear();
    } else if (name == "solidFill") {
      if (auto c = resolveColorValue(context, child, phClr)) line.color = c->color, line.alpha = c->alpha;
    } else if (name == "gradFill") {
      // A gradient outline is drawn in the colour of its first gs.
      if (auto c = resolveColorValue(context, firstByLocalName(child, "gs"), phClr))
        line.color = c->color, line.alpha = c->alpha;
    } else if (name == "prstDash") {
      line.dash = std::string(attrText(child, "val"));
    } else if (name == "round" || name == "bevel" || name == "miter") {
      line.join = std::string(name);
    } else if (name == "headEnd" || name == "tailEnd") {
      const bool head = name == "headEnd";
      (head ? line.head : line.tail) = std::string(attrText(child, "type"));
      (head ? line.headW : line.tailW) = std::string(attrText(child, "w"));
      (head ? line.headLen : line.tailLen) = std::string(attrText(child, "len"));
    }
  }
  // solid dashes and none line ends become empty, so an empty value stands for the plain default.
  if (line.dash == "solid") line.dash.clear();
  if (line.head == "none") line.head.clear();
  if (line.tail == "none") line.tail.clear();
  return line;
}

namespace {

// The n-th (1-based) element child of the first `listName` in the current theme.
std::optional<Element> themeListEntry(const DeckContext& context, std::string_view listName, int n) {
  const auto* theme = context.currentTheme();
  if (!theme || !theme->theme || n < 1) return std::nullopt;
  const auto list = firstByLocalName(documentNode(*theme->theme), listName);
  if (!list) return std::nullopt;
  int i = 0;
  for (const Element& child : list->children()) {
    // n counts from 1, so n = 2 returns the second child.
    if (++i == n) return child;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FillResult> themeFill(DeckContext& context, int idx, const ColorValue& phClr) {
  std::optional<Element> entry;
  // Indices from 1001 address the background list, so 1002 is its second entry.
  if (idx >= 1001) {
    entry = themeListEntry(context, "bgFillStyleLst", idx - 1000);
  } else {
    entry = themeListEntry(context, "fillStyleLst", idx);
  }
  if (!entry) return std::nullopt;
  // Pictures in the theme's lists are named through the theme's own relationships.
  FillResult out = fillFromElement(context, *entry, context.currentTheme()->themeRels, &phClr);
  if (!out.decided) return std::nullopt;
  // A theme picture fill whose picture cannot be loaded falls back to the referencing colour and
  // alpha.
  if (entry->localName() == "blipFill" && !out.img) out.fill = phClr.color, out.alpha = phClr.alpha;
  return out;
}

ThemePicture themeFillPicture(const DeckContext& context, int idx) {
  const auto entry = idx >= 1001 ? themeListEntry(context, "bgFillStyleLst", idx - 1000)
                                 : themeListEntry(context, "fillStyleLst", idx);
  // Only blipFill entries name a picture; any other entry gives an empty part.
  if (!entry || entry->localName() != "blipFill") return {};
  const auto embed = attrText(firstByLocalName(*entry, "blip"), "r:embed");
  const auto& rels = context.currentTheme()->themeRels;
  const auto rel = rels.find(std::string(embed));
  if (embed.empty() || rel == rels.end()) return {};
  return {rel->second, tileOf(*entry, {})};
}

std::optional<LineStyle> themeLine(const DeckContext& context, int idx, const ColorValue& phClr) {
  const auto entry = themeListEntry(context, "lnStyleLst", idx);
  if (!entry) return std::nullopt;
  // A line-style entry is resolved over a default LineStyle, with the referencing colour standing
  // in for phClr.
  return resolveLine(context, entry, LineStyle{}, &phClr);
}

}  // namespace orvane::slides
