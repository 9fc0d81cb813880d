/*
 * Turns the formatting a reader collects into the text of a CSS style attribute, and supplies the
 * pieces that text is built from. styleAttribute writes a property only when it is set and its
 * value passes a range check, always in one fixed order. formattingBeyond returns a TextFormatting
 * holding only what differs from an inherited base, so its result can go straight to
 * styleAttribute. quotedFontFamily and parseHexColor turn document text into values styleAttribute
 * accepts: a quoted, escaped family name and a 24-bit colour.
 */
#include "word/style_vocabulary.h"

#include <cmath>
#include <cstdio>

namespace orvane::word {
namespace {

// A number as CSS text: at most two decimals, no exponent, no trailing zeros.
std::string number(double value) {
  // Callers pass only values already bounded by within, so the %.2f text fits the buffer; the
  // largest, 1638, prints as "1638.00".
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text(buffer);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  // A small negative value such as -0.001 prints as "-0.00" and trims to "-0", which is written as
  // "0".
  return text == "-0" ? "0" : text;
}

bool within(std::optional<double> value, double low, double high) {
  // False for an empty optional, NaN or infinity; both bounds are inclusive.
  return value && std::isfinite(*value) && *value >= low && *value <= high;
}

std::string hexColor(std::uint32_t rgb) {
  char buffer[8];
  // Only the low 24 bits are written, lower-case and zero-padded: 0xC000 gives "#00c000". The
  // buffer holds those seven characters and the terminator.
  std::snprintf(buffer, sizeof buffer, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return buffer;
}

// Lengths a page can hold: 22 inches is the widest page Word accepts.
constexpr double kMaxLengthPt = 1584;

}  // namespace

std::optional<std::string> quotedFontFamily(std::string_view name) {
  std::string inner;
  std::size_t characters = 0;
  bool visible = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // Control bytes and DEL are dropped before counting, so they never use up the 64 characters.
    if (c < 0x20 || c == 0x7F) continue;
    // Only bytes that are not UTF-8 continuation bytes (10xxxxxx) count, so the loop stops at the
    // 65th lead byte and the continuation bytes of the 64th character are still kept.
    if ((c & 0xC0) != 0x80 && ++characters > 64) break;
    // A quote or backslash gets a backslash in front: It's becomes 'It\'s'.
    if (c == '\'' || c == '\\') inner += '\\';
    // Any byte other than a space, a non-ASCII one included, makes the name visible; a name made
    // only of spaces gives nullopt.
    if (c != ' ') visible = true;
    inner += static_cast<char>(c);
  }
  if (!visible) return std::nullopt;
  return "'" + inner + "'";
}

std::optional<std::uint32_t> parseHexColor(std::string_view text) {
  // Exactly six digits with no leading '#': "#1F3864" and "" both give nullopt.
  if (text.size() != 6) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    // Each digit shifts the value four bits left, and six digits reach at most 0xFFFFFF, so it
    // cannot overflow: "1F3864" gives 0x1F3864.
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

TextFormatting formattingBeyond(const TextFormatting& f, const TextFormatting& base) {
  TextFormatting d;
  auto keep = [](const auto& have, const auto& inherited, auto& out) {
    // A property is kept only when formatting sets it to something other than base; an equal value
    // and an unset one both stay empty in the result.
    if (have && have != inherited) out = have;
  };
  keep(f.fontFamily, base.fontFamily, d.fontFamily);
  keep(f.fontSizePt, base.fontSizePt, d.fontSizePt);
  keep(f.color, base.color, d.color);
  keep(f.backgroundColor, base.backgroundColor, d.backgroundColor);
  keep(f.bold, base.bold, d.bold);
  keep(f.italic, base.italic, d.italic);
  keep(f.underline, base.underline, d.underline);
  keep(f.strike, base.strike, d.strike);
  keep(f.caps, base.caps, d.caps);
  keep(f.smallCaps, base.smallCaps, d.smallCaps);
  keep(f.textAlign, base.textAlign, d.textAlign);
  keep(f.marginLeftPt, base.marginLeftPt, d.marginLeftPt);
  keep(f.textIndentPt, base.textIndentPt, d.textIndentPt);
  keep(f.marginTopPt, base.marginTopPt, d.marginTopPt);
  keep(f.marginBottomPt, base.marginBottomPt, d.marginBottomPt);
  // The two line heights travel together, because a usable lineHeightPt hides lineHeight in
  // styleAttribute. When either differs, both are copied, unset ones included: base lineHeightPt
  // 20 against only lineHeight 1.5 gives lineHeight 1.5 and no lineHeightPt.
  if (f.lineHeightPt != base.lineHeightPt || f.lineHeight != base.lineHeight) {
    d.lineHeight = f.lineHeight;
    d.lineHeightPt = f.lineHeightPt;
  }
  return d;
}

std::string styleAttribute(const TextFormatting& f) {
  std::string css;
  auto add = [&](std::string_view property, const std::string& value) {
    // Declarations are joined by ';', with none before the first or after the last.
    if (!css.empty()) css += ';';
    css += property;
    css += ':';
    css += value;
  };
  if (f.fontFamily) {
    if (auto quoted = quotedFontFamily(*f.fontFamily)) add("font-family", *quoted);
  }
  if (within(f.fontSizePt, 0.5, 1638)) add("font-size", number(*f.fontSizePt) + "pt");
  if (f.color) add("color", hexColor(*f.color));
  if (f.backgroundColor) add("background-color", hexColor(*f.backgroundColor));
  if (f.textAlign) {
    static constexpr const char* kAlign[] = {"left", "center", "right", "justify"};
    // The names are indexed by the enum's order, left through justify, so the two lists must stay
    // in step.
    add("text-align", kAlign[static_cast<int>(*f.textAlign)]);
  }
  // Side indents may be negative, as a hanging indent is, within a page's width either way. Top
  // and bottom spacing must be zero or more.
  if (within(f.marginLeftPt, -kMaxLengthPt, kMaxLengthPt)) {
    add("margin-left", number(*f.marginLeftPt) + "pt");
  }
  if (within(f.textIndentPt, -kMaxLengthPt, kMaxLengthPt)) {
    add("text-indent", number(*f.textIndentPt) + "pt");
  }
  if (within(f.marginTopPt, 0, kMaxLengthPt)) add("margin-top", number(*f.marginTopPt) + "pt");
  if (within(f.marginBottomPt, 0, kMaxLengthPt)) {
    add("margin-bottom", number(*f.marginBottomPt) + "pt");
  }
  // An exact pitch of at least 1pt wins. The multiple is written, with no unit, only when no
  // usable pitch is set: 1.5 gives line-height:1.5.
  if (within(f.lineHeightPt, 1, kMaxLengthPt)) {
    add("line-height", number(*f.lineHeightPt) + "pt");
  } else if (within(f.lineHeight, 0.25, 10)) {
    add("line-height", number(*f.lineHeight));
  }
  // An explicit false is written too, as normal, so it can switch off what an enclosing element
  // turns on.
  if (f.bold) add("font-weight", *f.bold ? "bold" : "normal");
  if (f.italic) add("font-style", *f.italic ? "italic" : "normal");
  // Underline and strike share one declaration. Both true give "underline line-through"; set but
  // both false give "none".
  if (f.underline || f.strike) {
    std::string decoration;
    if (f.underline.value_or(false)) decoration = "underline";
    if (f.strike.value_or(false))
      decoration += decoration.empty() ? "line-through" : " line-through";
    add("text-decoration", decoration.empty() ? "none" : decoration);
  }
  if (f.caps) add("text-transform", *f.caps ? "uppercase" : "none");
  if (f.smallCaps) add("font-variant", *f.smallCaps ? "small-caps" : "normal");
  return css;
}

}  // namespace orvane::word
