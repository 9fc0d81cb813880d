/*
 * Resolves workbook colours to opaque ARGB. It covers the 64-entry palette, the theme's twelve
 * colours, hex strings and tints applied in HLS space. parseThemeColors starts from the default
 * theme and replaces only the entries that a theme part's clrScheme supplies.
 */
#include "sheet/colors.h"

#include <algorithm>
#include <cmath>

#include "sheet/xml_scanner.h"

namespace orvane::sheet {

namespace {
constexpr Argb kOpaque = 0xFF000000u;

// The default palette's RGB values; indexes 0-7 repeat the first eight of 8-63.
constexpr std::array<uint32_t, 56> kPalette8to63{
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};
}  // namespace

Palette defaultPalette() {
  Palette p{};
  // Indexes 0–7 copy the first eight entries of 8–63, so both halves of that pair start out equal.
  for (size_t i = 0; i < 8; ++i) p[i] = kOpaque | kPalette8to63[i];
  for (size_t i = 0; i < kPalette8to63.size(); ++i) p[8 + i] = kOpaque | kPalette8to63[i];
  return p;
}

ThemeColors defaultThemeColors() {
  // The default Office theme.
  constexpr std::array<uint32_t, 12> rgb{0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D,
                                         0x4F81BD, 0xC0504D, 0x9BBB59, 0x8064A2,
                                         0x4BACC6, 0xF79646, 0x0000FF, 0x800080};
  ThemeColors t{};
  for (size_t i = 0; i < rgb.size(); ++i) t[i] = kOpaque | rgb[i];
  return t;
}

Argb paletteColor(const Palette& palette, uint32_t index) {
  return index < palette.size() ? palette[index] : kAutoColor;
}

Argb applyTint(Argb color, double tint) {
  // A tint that is zero, NaN or infinite returns the colour unchanged. Otherwise the result is
  // always opaque, whatever alpha the input had.
  if (!(tint != 0) || !std::isfinite(tint)) return color;
  tint = std::clamp(tint, -1.0, 1.0);
  double r = ((color >> 16) & 0xFF) / 255.0, g = ((color >> 8) & 0xFF) / 255.0,
         b = (color & 0xFF) / 255.0;
  // RGB → HLS
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double l = (mx + mn) / 2, h = 0, s = 0;
  if (mx != mn) {
    double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r) {
      h = (g - b) / d + (g < b ? 6 : 0);
    } else if (mx == g) {
      h = (b - r) / d + 2;
    } else {
      h = (r - g) / d + 4;
    }
    h /= 6;
  }
  // Only the lightness changes: a negative tint scales it toward 0 and a positive one moves it
  // toward 1. With l = 0.4, a tint of -0.25 gives 0.3 and 0.5 gives 0.4 × 0.5 + 0.5 = 0.7.
  l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
  // HLS → RGB
  auto hue = [](double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  // A grey (zero saturation) keeps equal channels, all set to the new lightness; other colours are
  // rebuilt from hue, saturation and lightness.
  if (s == 0) {
    r = g = b = l;
  } else {
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    double p = 2 * l - q;
    r = hue(p, q, h + 1.0 / 3);
    g = hue(p, q, h);
    b = hue(p, q, h - 1.0 / 3);
  }
  auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return kOpaque | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

std::optional<Argb> parseRgbHex(std::string_view hex) {
  // With eight digits, the first two (alpha) are dropped; any other length than six then fails, as
  // does any non-hex digit.
  if (hex.size() == 8) hex.remove_prefix(2);
  if (hex.size() != 6) return std::nullopt;
  uint32_t v = 0;
  for (char c : hex) {
    uint32_t d = c >= '0' && c <= '9'   ? uint32_t(c - '0')
                 : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                        : 16;
    if (d == 16) return std::nullopt;
    v = v * 16 + d;
  }
  return kOpaque | v;
}

ThemeColors parseThemeColors(std::string_view xml) {
  ThemeColors colors = defaultThemeColors();
  // Scheme order in the part, and where each goes in theme index order.
  constexpr std::array<std::string_view, 12> kNames{"dk1",     "lt1",     "dk2",     "lt2",
                                                    "accent1", "accent2", "accent3", "accent4",
                                                    "accent5", "accent6", "hlink",   "folHlink"};
  // Maps scheme order to theme index order by swapping each dark/light pair: "dk1", at scheme
  // position 0, goes to theme index 1, and "lt1" goes to 0.
  constexpr std::array<size_t, 12> kIndex{1, 0, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11};
  XmlScanner scan(xml);
  int current = -1;
  bool inScheme = false;
  for (XmlScanner::Token t; (t = scan.next()) != XmlScanner::Token::Eof;) {
    if (t == XmlScanner::Token::Start) {
      auto n = scan.name();
      if (n == "clrScheme") {
        inScheme = true;
      } else if (inScheme && current < 0) {
        for (size_t i = 0; i < kNames.size(); ++i)
          if (n == kNames[i]) current = int(i);
      } else if (inScheme && current >= 0) {
        std::optional<std::string_view> v;
        if (n == "srgbClr") v = scan.rawAttribute("val");
        if (n == "sysClr") v = scan.rawAttribute("lastClr");
        if (v) {
          if (auto c = parseRgbHex(*v)) colors[kIndex[size_t(current)]] = *c;
        }
      }
    } else if (t == XmlScanner::Token::End) {
      auto n = scan.name();
      // The scan stops at the end of the first clrScheme, so later schemes in the part are
      // ignored.
      if (n == "clrScheme") break;
      if (current >= 0 && n == kNames[size_t(current)]) current = -1;
    }
  }
  return colors;
}

}  // namespace orvane::sheet
