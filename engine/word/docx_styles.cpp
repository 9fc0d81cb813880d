/*
 * Resolves WordprocessingML styling into TextFormatting values. readTheme and readColorMapping
 * load the theme's twelve scheme colours, its major and minor fonts, and the mapping of names such
 * as text1 onto scheme slots. readStyles then indexes each w:style by id and computes defaults_
 * and base_ from them. readStyles already resolves theme fonts and colours, and
 * paragraphStyleFormatting caches its results without ever invalidating them, so the theme and the
 * mapping must be read before readStyles. Paragraph and character formatting walk basedOn chains
 * root first, so a nearer style overrides its ancestors.
 */
#include "word/docx_styles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace orvane::word {

// Yields an empty view, not nullopt, when the child exists without w:val, because pugixml gives an
// empty value for a missing attribute; a bare w:jc then matches no alignment and a bare w:ilvl
// parses to nullopt.
std::optional<std::string_view> childVal(pugi::xml_node parent, const char* childName) {
  const pugi::xml_node child = parent.child(childName);
  if (!child) return std::nullopt;
  return std::string_view(child.attribute("w:val").value());
}

// Surrounding spaces and one leading '+' are dropped before std::from_chars, which itself accepts
// a leading '-'; any other leftover character fails. " +12 " gives 12, while "12pt", "" and values
// outside int range give nullopt.
std::optional<int> parseInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A missing element is off, while an element with no w:val is on, since the empty value matches
// none of the off words; "none" lets w:u val="none" mean no underline while val="single" means
// underlined.
bool toggleOn(pugi::xml_node property) {
  if (!property) return false;
  const std::string_view v = property.attribute("w:val").value();
  return !(v == "0" || v == "false" || v == "off" || v == "none");
}

namespace {

// A byte given as two hexadecimal digits (themeTint="99"); nullopt for anything else.
std::optional<int> hexByte(pugi::xml_attribute a) {
  const std::string_view v = a.value();
  // Exactly two digits of either case are accepted: "99" gives 9*16+9 = 153, while "9" or "0x99"
  // give nullopt.
  if (v.size() != 2) return std::nullopt;
  int value = 0;
  for (char c : v) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

// Where a theme colour name of WordprocessingML stands in the theme's scheme (the
// document's usual mapping: text is dark, background light).
// The slots of the theme's colour scheme, and the names w:clrSchemeMapping maps onto them
// (its attribute for each), in slot order.
constexpr std::string_view kSchemeSlots[] = {
    "dark1",   "light1",  "dark2",   "light2",  "accent1",   "accent2",
    "accent3", "accent4", "accent5", "accent6", "hyperlink", "followedHyperlink"};
// Index i here is also the index into DocxStyles::mappedSlots_, and the second member is the
// w:clrSchemeMapping attribute read for that name; this order must stay in step with
// mappedSlots_'s default identity values.
constexpr std::pair<std::string_view, const char*> kMappedNames[] = {
    {"text1", "w:t1"},
    {"background1", "w:bg1"},
    {"text2", "w:t2"},
    {"background2", "w:bg2"},
    {"accent1", "w:accent1"},
    {"accent2", "w:accent2"},
    {"accent3", "w:accent3"},
    {"accent4", "w:accent4"},
    {"accent5", "w:accent5"},
    {"accent6", "w:accent6"},
    {"hyperlink", "w:hyperlink"},
    {"followedHyperlink", "w:followedHyperlink"}};

// Position of a name in kSchemeSlots, which is also its index in themeColors_: "light1" gives 1,
// "accent1" gives 4, and an unknown or empty name gives -1.
int schemeSlot(std::string_view name) {
  for (int slot = 0; slot < static_cast<int>(std::size(kSchemeSlots)); ++slot) {
    if (name == kSchemeSlots[slot]) return slot;
  }
  return -1;
}

// Sets only what w:numPr carries and otherwise leaves numId and ilvl as they were; a w:ilvl whose
// value is not a whole number sets ilvl to nullopt rather than keeping it.
void readNumPr(pugi::xml_node pPr, std::optional<std::string>& numId, std::optional<int>& ilvl) {
  const pugi::xml_node numPr = pPr.child("w:numPr");
  if (!numPr) return;
  if (auto id = childVal(numPr, "w:numId")) numId = std::string(*id);
  if (auto level = childVal(numPr, "w:ilvl")) ilvl = parseInt(*level);
}

// A measure in twentieths of a point; nullopt when absent or not a number.
std::optional<double> twips(pugi::xml_node node, const char* name) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return std::nullopt;
  const auto v = parseInt(a.value());
  if (!v) return std::nullopt;
  // Example: w:left="720" gives 36 points.
  return *v / 20.0;
}

// Any name outside the table, "none" included, gives nullopt, which applyRunProperties stores as
// no background.
std::optional<std::uint32_t> highlightColor(std::string_view name) {
  static const std::map<std::string_view, std::uint32_t> kColors = {
      {"yellow", 0xFFFF00},      {"green", 0x00FF00},     {"cyan", 0x00FFFF},
      {"magenta", 0xFF00FF},     {"blue", 0x0000FF},      {"red", 0xFF0000},
      {"darkBlue", 0x000080},    {"darkCyan", 0x008080},  {"darkGreen", 0x008000},
      {"darkMagenta", 0x800080}, {"darkRed", 0x800000},   {"darkYellow", 0x808000},
      {"darkGray", 0x808080},    {"lightGray", 0xC0C0C0}, {"black", 0x000000},
      {"white", 0xFFFFFF}};
  const auto it = kColors.find(name);
  if (it == kColors.end()) return std::nullopt;
  return it->second;
}

}  // namespace

// Converts to HSL, changes only the lightness and converts back, so hue and saturation are kept. A
// tint t gives L*t/255 + (1 - t/255), a shade s gives L*s/255, and the tint is applied first when
// both are given. Example: pure red 0xFF0000 has L 0.5 and S 1; a tint of 153 gives L 0.7, so q =
// 1 and p = 0.4, and the channels come out 255, 102, 102, that is 0xFF6666.
std::uint32_t tintedColor(std::uint32_t rgb, std::optional<int> tint, std::optional<int> shade) {
  if (!tint && !shade) return rgb;
  const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0,
               b = (rgb & 0xFF) / 255.0;
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  double hue = 0, saturation = 0, lightness = (high + low) / 2;
  // A grey (all channels equal) keeps hue and saturation 0, so every channel below comes out as
  // the lightness itself.
  if (high > low) {
    const double range = high - low;
    saturation = lightness > 0.5 ? range / (2 - high - low) : range / (high + low);
    hue = high == r   ? (g - b) / range + (g < b ? 6 : 0)
          : high == g ? (b - r) / range + 2
                      : (r - g) / range + 4;
    hue /= 6;
  }
  if (tint) lightness = lightness * (*tint / 255.0) + (1 - *tint / 255.0);
  if (shade) lightness = lightness * (*shade / 255.0);
  lightness = std::clamp(lightness, 0.0, 1.0);
  // Red, green and blue take the hue shifted by +1/3, 0 and -1/3, wrapped into 0..1 before the
  // piecewise ramp.
  auto channel = [&](double t) {
    const double q = lightness < 0.5 ? lightness * (1 + saturation)
                                     : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    double v = t < 1.0 / 6   ? p + (q - p) * 6 * t
               : t < 0.5     ? q
               : t < 2.0 / 3 ? p + (q - p) * (2.0 / 3 - t) * 6
                             : p;
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return channel(hue + 1.0 / 3) << 16 | channel(hue) << 8 | channel(hue - 1.0 / 3);
}

// The theme wins only when its name resolves to a slot and readTheme filled that slot; otherwise,
// even when a theme colour is named, the plain attribute is parsed instead.
std::optional<std::uint32_t> DocxStyles::colorOf(pugi::xml_node element, const char* colorAttribute,
                                                 const char* themeAttribute) const {
  if (!element) return std::nullopt;
  const pugi::xml_attribute theme = element.attribute(themeAttribute);
  if (const int slot = themeSlot(theme.value()); slot >= 0 && themeColors_[slot]) {
    // w:themeColor goes with w:themeTint, w:themeFill with w:themeFillTint.
    std::string base = theme.name();
    // Stripping "Color" makes w:themeColor look for w:themeTint and w:themeShade, while
    // w:themeFill keeps its name and looks for w:themeFillTint and w:themeFillShade; a missing or
    // malformed tint or shade is ignored via hexByte.
    if (base.ends_with("Color")) base.resize(base.size() - 5);
    return tintedColor(*themeColors_[slot], hexByte(element.attribute((base + "Tint").c_str())),
                       hexByte(element.attribute((base + "Shade").c_str())));
  }
  return parseHexColor(element.attribute(colorAttribute).value());
}

// Mapped names go through mappedSlots_, so a mapping of text1 to light1 makes text1 resolve to
// slot 1; other names resolve only when they are one of the first four scheme slots, and anything
// else gives -1.
int DocxStyles::themeSlot(std::string_view name) const {
  for (std::size_t i = 0; i < std::size(kMappedNames); ++i) {
    if (name == kMappedNames[i].first) return mappedSlots_[i];
  }
  // dark1, light1 and dark2, light2 name their slots directly.
  const int slot = schemeSlot(name);
  return slot >= 0 && slot < 4 ? slot : -1;
}

// Only attributes naming a known scheme slot change the mapping; a missing w:clrSchemeMapping, a
// missing attribute or an unknown value keeps the slot already there. Example: w:bg1="dark1" sets
// mappedSlots_[1] to 0.
void DocxStyles::readColorMapping(pugi::xml_node settingsRoot) {
  const pugi::xml_node mapping = settingsRoot.child("w:clrSchemeMapping");
  for (std::size_t i = 0; i < std::size(kMappedNames); ++i) {
    const int slot = schemeSlot(mapping.attribute(kMappedNames[i].second).value());
    if (slot >= 0) mappedSlots_[i] = slot;
  }
}

// Slot i is filled from the i-th scheme child, preferring a:srgbClr and falling back to a:sysClr's
// lastClr; a slot with neither keeps its previous value. kSchemeNames must stay in kSchemeSlots
// order.
void DocxStyles::readTheme(pugi::xml_node themeRoot) {
  static constexpr const char* kSchemeNames[] = {
      "a:dk1",     "a:lt1",     "a:dk2",     "a:lt2",     "a:accent1", "a:accent2",
      "a:accent3", "a:accent4", "a:accent5", "a:accent6", "a:hlink",   "a:folHlink"};
  const pugi::xml_node colors = themeRoot.child("a:themeElements").child("a:clrScheme");
  for (std::size_t i = 0; i < themeColors_.size(); ++i) {
    const pugi::xml_node slot = colors.child(kSchemeNames[i]);
    if (const pugi::xml_node srgb = slot.child("a:srgbClr")) {
      themeColors_[i] = parseHexColor(srgb.attribute("val").value());
    } else if (const pugi::xml_node system = slot.child("a:sysClr")) {
      themeColors_[i] = parseHexColor(system.attribute("lastClr").value());
    }
  }
  const pugi::xml_node scheme = themeRoot.child("a:themeElements").child("a:fontScheme");
  // Missing font elements give empty strings, which applyRunProperties treats as no theme font,
  // moving on to its next fallback.
  auto fonts = [&](const char* which, std::string& latin, std::string& eastAsia) {
    const pugi::xml_node f = scheme.child(which);
    latin = f.child("a:latin").attribute("typeface").value();
    eastAsia = f.child("a:ea").attribute("typeface").value();
  };
  fonts("a:majorFont", majorFont_, majorEastAsia_);
  fonts("a:minorFont", minorFont_, minorEastAsia_);
}

// Duplicate style ids keep the first w:style, since emplace never replaces an existing key; the
// default paragraph style is the first paragraph style whose w:default is on.
void DocxStyles::readStyles(pugi::xml_node stylesRoot) {
  const pugi::xml_node defaults = stylesRoot.child("w:docDefaults");
  defaultPPr_ = defaults.child("w:pPrDefault").child("w:pPr");
  defaultRPr_ = defaults.child("w:rPrDefault").child("w:rPr");
  for (pugi::xml_node s = stylesRoot.child("w:style"); s; s = s.next_sibling("w:style")) {
    StyleInfo info;
    info.type = s.attribute("w:type").value();
    // A w:style without w:type counts as a paragraph style, so it can also become the default
    // paragraph style below.
    if (info.type.empty()) info.type = "paragraph";
    info.name = childVal(s, "w:name").value_or("");
    info.basedOn = childVal(s, "w:basedOn").value_or("");
    info.pPr = s.child("w:pPr");
    info.rPr = s.child("w:rPr");
    info.node = s;
    // info.pPr may be a null node; its children are then null too, leaving numbering and outline
    // level unset.
    readNumPr(info.pPr, info.numId, info.ilvl);
    if (auto level = childVal(info.pPr, "w:outlineLvl")) info.outlineLevel = parseInt(*level);
    const std::string id = s.attribute("w:styleId").value();
    const std::string_view isDefault = s.attribute("w:default").value();
    if (info.type == "paragraph" &&
        (isDefault == "1" || isDefault == "true" || isDefault == "on") &&
        defaultParagraphStyle_.empty()) {
      defaultParagraphStyle_ = id;
    }
    styles_.emplace(id, std::move(info));
  }
  // Without a style marked as the default, Word's own name for it.
  if (defaultParagraphStyle_.empty() && styles_.contains("Normal"))
    defaultParagraphStyle_ = "Normal";
  // defaults_ must be complete here, because paragraphStyleFormatting starts from it and caches
  // what it returns.
  applyParagraphProperties(defaultPPr_, defaults_);
  applyRunProperties(defaultRPr_, defaults_);
  // With no default paragraph style, the empty id is looked up, so base_ stays the document
  // defaults unless some w:style had no w:styleId.
  base_ = paragraphStyleFormatting(defaultParagraphStyle_);
  // Left is where the page's text starts anyway: a paragraph set to it needs no word.
  if (!base_.textAlign) base_.textAlign = TextAlign::left;
}

const StyleInfo* DocxStyles::find(std::string_view styleId) const {
  const auto it = styles_.find(styleId);
  return it == styles_.end() ? nullptr : &it->second;
}

// Results are cached per style id for the object's lifetime. Example: Heading1 basedOn Normal
// gives defaults_, then Normal's pPr and rPr, then Heading1's, each step overriding the one
// before.
TextFormatting DocxStyles::paragraphStyleFormatting(std::string_view styleId) const {
  if (auto it = paragraphCache_.find(styleId); it != paragraphCache_.end()) return it->second;
  TextFormatting f = defaults_;
  forChain(styleId, [&](const StyleInfo& s) {
    applyParagraphProperties(s.pPr, f);
    applyRunProperties(s.rPr, f);
  });
  paragraphCache_.emplace(styleId, f);
  return f;
}

void DocxStyles::applyCharacterStyle(std::string_view styleId, TextFormatting& into) const {
  // Within the character style's own chain the nearest setting holds; against the
  // paragraph's formatting its toggles (bold, italic, strike, caps, small caps) switch the
  // property over, and a toggle set off leaves it as it was.
  TextFormatting own;
  forChain(styleId, [&](const StyleInfo& s) { applyRunProperties(s.rPr, own); });
  // Example: a paragraph already bold under a character style with w:b ends up not bold, while one
  // with bold unset becomes bold.
  auto toggle = [](std::optional<bool> given, std::optional<bool>& value) {
    if (given.value_or(false)) value = !value.value_or(false);
  };
  toggle(own.bold, into.bold);
  toggle(own.italic, into.italic);
  toggle(own.strike, into.strike);
  toggle(own.caps, into.caps);
  toggle(own.smallCaps, into.smallCaps);
  // Other listed properties replace the paragraph's value only when the character style sets them;
  // anything not listed here stays as the paragraph had it.
  auto over = [](const auto& given, auto& value) {
    if (given) value = given;
  };
  over(own.fontFamily, into.fontFamily);
  over(own.fontSizePt, into.fontSizePt);
  over(own.color, into.color);
  over(own.backgroundColor, into.backgroundColor);
  over(own.underline, into.underline);
}

// Only properties present change f, so it can be applied step by step along a chain; an unknown
// w:jc value leaves the alignment as it was.
void DocxStyles::applyParagraphProperties(pugi::xml_node pPr, TextFormatting& f) const {
  if (!pPr) return;
  if (auto jc = childVal(pPr, "w:jc")) {
    if (*jc == "left" || *jc == "start") f.textAlign = TextAlign::left;
    if (*jc == "center") f.textAlign = TextAlign::center;
    if (*jc == "right" || *jc == "end") f.textAlign = TextAlign::right;
    if (*jc == "both" || *jc == "distribute") f.textAlign = TextAlign::justify;
  }
  if (const pugi::xml_node ind = pPr.child("w:ind")) {
    if (auto left = twips(ind, "w:left")) f.marginLeftPt = left;
    // When both are present, w:start wins over w:left and w:hanging wins over w:firstLine,
    // becoming a negative indent: hanging="360" gives -18 points.
    if (auto start = twips(ind, "w:start")) f.marginLeftPt = start;
    if (auto first = twips(ind, "w:firstLine")) f.textIndentPt = first;
    if (auto hanging = twips(ind, "w:hanging")) f.textIndentPt = -*hanging;
  }
  if (const pugi::xml_node spacing = pPr.child("w:spacing")) {
    if (auto before = twips(spacing, "w:before")) f.marginTopPt = before;
    if (auto after = twips(spacing, "w:after")) f.marginBottomPt = after;
    // Exact and at-least spacing is in twips (240 gives 12 points); any other rule, including
    // none, is in 240ths of a line (360 gives 1.5). Setting one form clears the other so f never
    // holds both after this step.
    if (auto line = parseInt(spacing.attribute("w:line").value())) {
      const std::string_view rule = spacing.attribute("w:lineRule").value();
      if (rule == "exact" || rule == "atLeast") {
        f.lineHeightPt = *line / 20.0;
        f.lineHeight.reset();
      } else {
        f.lineHeight = *line / 240.0;
        f.lineHeightPt.reset();
      }
    }
  }
}

// Children are handled in document order, so a repeated property takes its last occurrence;
// unlisted properties are ignored.
void DocxStyles::applyRunProperties(pugi::xml_node rPr, TextFormatting& f) const {
  if (!rPr) return;
  for (pugi::xml_node n = rPr.first_child(); n; n = n.next_sibling()) {
    const std::string_view name = n.name();
    if (name == "w:rFonts") {
      // "majorEastAsia" and "minorEastAsia" give the East Asian theme typeface, any other major*
      // or minor* value gives the Latin one, and anything else gives an empty string.
      auto themed = [&](const char* attribute) -> std::string {
        const std::string_view theme = n.attribute(attribute).value();
        if (theme.starts_with("major")) {
          return theme == "majorEastAsia" ? majorEastAsia_ : majorFont_;
        }
        if (theme.starts_with("minor")) {
          return theme == "minorEastAsia" ? minorEastAsia_ : minorFont_;
        }
        return {};
      };
      // The first non-empty of ascii, asciiTheme, hAnsi, hAnsiTheme, eastAsia and eastAsiaTheme
      // becomes the family; if all are empty the inherited family stays.
      std::string family = n.attribute("w:ascii").value();
      if (family.empty()) family = themed("w:asciiTheme");
      if (family.empty()) family = n.attribute("w:hAnsi").value();
      if (family.empty()) family = themed("w:hAnsiTheme");
      if (family.empty()) family = n.attribute("w:eastAsia").value();
      if (family.empty()) family = themed("w:eastAsiaTheme");
      if (!family.empty()) f.fontFamily = family;
    } else if (name == "w:sz") {
      // Half-points: w:sz="24" is 12 points.
      if (auto half = parseInt(n.attribute("w:val").value())) f.fontSizePt = *half / 2.0;
    } else if (name == "w:color") {
      // An unreadable value other than "auto" keeps the inherited colour, while "auto" clears it.
      if (auto rgb = colorOf(n, "w:val", "w:themeColor")) {
        f.color = rgb;
      } else if (std::string_view(n.attribute("w:val").value()) == "auto") {
        f.color.reset();
      }
    } else if (name == "w:highlight") {
      // An unknown highlight name clears any inherited background.
      f.backgroundColor = highlightColor(n.attribute("w:val").value());
    } else if (name == "w:shd") {
      // Shading counts only when this rPr has no w:highlight, so highlight wins whichever of the
      // two comes first.
      if (auto fill = colorOf(n, "w:fill", "w:themeFill"); fill && !rPr.child("w:highlight")) {
        f.backgroundColor = fill;
      }
    } else if (name == "w:b") {
      // Each toggle element present sets its property to an explicit true or false, overriding
      // what was inherited; w:dstrike maps onto strike as well.
      f.bold = toggleOn(n);
    } else if (name == "w:i") {
      f.italic = toggleOn(n);
    } else if (name == "w:u") {
      f.underline = toggleOn(n);
    } else if (name == "w:strike" || name == "w:dstrike") {
      f.strike = toggleOn(n);
    } else if (name == "w:caps") {
      f.caps = toggleOn(n);
    } else if (name == "w:smallCaps") {
      f.smallCaps = toggleOn(n);
    }
  }
}

std::optional<NumberingRef> DocxStyles::styleNumbering(std::string_view styleId) const {
  // Bounded walk: basedOn chains may loop in damaged files.
  std::optional<std::string> numId;
  std::optional<int> ilvl;
  const StyleInfo* style = find(styleId);
  // numId and ilvl come independently from the nearest style giving each; the walk stops once both
  // are found, at a style without basedOn, at an unknown basedOn, or after 32 hops.
  for (int hops = 0; style && hops < 32 && (!numId || !ilvl); ++hops) {
    if (!numId && style->numId) numId = style->numId;
    if (!ilvl && style->ilvl) ilvl = style->ilvl;
    if (style->basedOn.empty()) break;
    style = find(style->basedOn);
  }
  // A level without a numId gives nothing, and a numId without a level means level 0.
  if (!numId) return std::nullopt;
  return NumberingRef{*numId, ilvl.value_or(0)};
}

std::optional<int> DocxStyles::outlineLevel(std::string_view styleId) const {
  std::optional<int> level;
  // Visiting root first and overwriting means the nearest style that sets a level wins.
  forChain(styleId, [&](const StyleInfo& s) {
    if (s.outlineLevel) level = s.outlineLevel;
  });
  return level;
}

}  // namespace orvane::word
