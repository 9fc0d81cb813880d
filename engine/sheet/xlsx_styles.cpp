/*
 * Turns a styles part into the workbook's list of cell formats and its custom number formats. A
 * first pass reads any replacement colour palette, because colours met later refer to it. A second
 * pass tracks which table it is in and fills separate lists of fonts, fills, borders and raw cell
 * formats, keeping a pointer to the entry being read. Cell formats refer to the other tables by
 * id, so they are resolved into complete CellStyle values only after the whole part has been read.
 */
#include "sheet/xlsx_styles.h"

#include <array>
#include <string>
#include <vector>

#include "sheet/style_names.h"
#include "sheet/xml_scanner.h"
#include "text/text_codec.h"

namespace orvane::sheet {

namespace {

using Token = XmlScanner::Token;

// Tables of a styles part may be long in damaged files; a cell format refers to entries
// of them by index, so these bound what an index can ask for.
constexpr size_t kMaxEntries = 65536;

// A missing attribute gives `absent`. A present one is true only for "1", "true" and "on", so "0"
// or any other text is false.
bool flagValue(const XmlScanner& scan, std::string_view name, bool absent) {
  auto v = scan.rawAttribute(name);
  if (!v) return absent;
  return *v == "1" || *v == "true" || *v == "on";
}

// A number from 0 to below 2^32, with fractions dropped. An absent, unparseable or out-of-range
// value gives `absent`, which callers set outside the valid range when they must tell these cases
// apart.
uint32_t unsignedValue(const XmlScanner& scan, std::string_view name, uint32_t absent = 0) {
  auto v = scan.rawAttribute(name);
  if (!v) return absent;
  auto n = text::parseNumber(*v);
  return n && *n >= 0 && *n < 4294967296.0 ? uint32_t(*n) : absent;
}

// Holds references to the theme and palette, which must outlive it.
class ColorResolver {
 public:
  ColorResolver(const ThemeColors& theme, const Palette& palette)
      : theme_(theme), palette_(palette) {}
  // The colour of a <color>, <fgColor> and the like.
  Argb resolve(const XmlScanner& scan) const {
    // rgb takes precedence over theme, and theme over indexed; when none is present the result is
    // the automatic colour. A theme index that fails to parse becomes 99, which gives the
    // automatic colour unless the table is that long. An invalid indexed value becomes 64 for
    // paletteColor. Tint is applied only to a resolved colour, never to the automatic one.
    Argb c = kAutoColor;
    if (flagValue(scan, "auto", false)) return kAutoColor;
    if (auto rgb = scan.rawAttribute("rgb")) {
      c = parseRgbHex(*rgb).value_or(kAutoColor);
    } else if (auto th = scan.rawAttribute("theme")) {
      uint32_t i = unsignedValue(scan, "theme", 99);
      c = i < theme_.size() ? theme_[i] : kAutoColor;
      (void)th;
    } else if (scan.rawAttribute("indexed")) {
      c = paletteColor(palette_, unsignedValue(scan, "indexed", 64));
    }
    if (c == kAutoColor) return c;
    if (auto tint = scan.rawAttribute("tint"))
      c = applyTint(c, text::parseNumber(*tint).value_or(0));
    return c;
  }

 private:
  const ThemeColors& theme_;
  const Palette& palette_;
};

// A <u> without val means a single underline; an unrecognised value, "none" included, gives no
// underline.
Underline underlineFrom(std::optional<std::string_view> v) {
  if (!v || *v == "single") return Underline::Single;
  if (*v == "double") return Underline::Double;
  if (*v == "singleAccounting") return Underline::SingleAccounting;
  if (*v == "doubleAccounting") return Underline::DoubleAccounting;
  return Underline::None;
}

// Maps a name to the enum value equal to its position in `names`, so each table's order must match
// its enum. A missing or unknown name gives `absent`.
template <typename E, size_t N>
E enumFrom(std::optional<std::string_view> v, const std::array<std::string_view, N>& names,
           E absent) {
  if (!v) return absent;
  for (size_t i = 0; i < N; ++i)
    if (*v == names[i]) return static_cast<E>(i);
  return absent;
}

using style_names::kBorderStyles;
using style_names::kHorizontal;
using style_names::kPatterns;
using style_names::kVertical;

// The palette, which a styles part may replace (<colors><indexedColors>), before anything
// refers to it.
Palette readPalette(std::string_view xml) {
  Palette palette = defaultPalette();
  XmlScanner scan(xml);
  bool inIndexed = false;
  // Entries are replaced in order. Ones past the palette's size are ignored, and an unreadable rgb
  // keeps the default entry.
  size_t next = 0;
  for (Token t; (t = scan.next()) != Token::Eof;) {
    if (t == Token::Start) {
      auto n = scan.name();
      if (n == "indexedColors") {
        inIndexed = true;
      } else if (inIndexed && n == "rgbColor" && next < palette.size()) {
        if (auto rgb = scan.rawAttribute("rgb"))
          palette[next] = parseRgbHex(*rgb).value_or(palette[next]);
        ++next;
      }
    } else if (t == Token::End && scan.name() == "indexedColors") {
      // Scanning stops at the end of the first indexedColors list.
      break;
    }
  }
  return palette;
}

// A cell format as read, with its ids into the font, fill and border tables kept until those
// tables are complete.
struct RawXf {
  uint32_t numFmtId = 0, fontId = 0, fillId = 0, borderId = 0;
  CellStyle alignment;  // alignment and protection only
};

}  // namespace

// Replaces wb.styles with one entry per <xf> of cellXfs and adds numFmt codes to wb.numberFormats.
// Fonts, fills, borders and xfs outside their tables, as in cellStyleXfs or dxfs, are skipped
// because no section is open for them.
void parseStyles(std::string_view xml, const ThemeColors& theme, Workbook& wb) {
  const Palette palette = readPalette(xml);
  const ColorResolver colors(theme, palette);
  std::vector<Font> fonts;
  std::vector<Fill> fills;
  std::vector<Border> borders;
  std::vector<RawXf> xfs;

  enum class Section { Other, Fonts, Fills, Borders, CellXfs } section = Section::Other;
  Font* font = nullptr;
  Fill* fill = nullptr;
  Border* border = nullptr;
  BorderSide* side = nullptr;
  RawXf* xf = nullptr;
  bool inGradient = false, gradientColored = false;

  XmlScanner scan(xml);
  for (Token t; (t = scan.next()) != Token::Eof;) {
    // Each end tag clears the pointer of the element it closes, so elements after it cannot write
    // into that entry.
    if (t == Token::End) {
      auto n = scan.name();
      if (n == "fonts" || n == "fills" || n == "borders" || n == "cellXfs") {
        section = Section::Other;
      } else if (n == "font") {
        font = nullptr;
      } else if (n == "fill") {
        fill = nullptr;
      } else if (n == "gradientFill") {
        inGradient = false;
      } else if (n == "border") {
        border = nullptr;
      } else if (n == "left" || n == "right" || n == "top" || n == "bottom" || n == "start" ||
                 n == "end") {
        side = nullptr;
      } else if (n == "xf") {
        xf = nullptr;
      }
      continue;
    }
    if (t != Token::Start) continue;
    auto n = scan.name();
    if (n == "numFmt" && section == Section::Other) {
      auto id = scan.rawAttribute("numFmtId");
      auto code = scan.attribute("formatCode");
      // A numFmt needs both attributes. An id of 0x10000 or more, or one that does not parse, is
      // dropped, and a later code for the same id replaces the earlier one.
      if (id && code && wb.numberFormats.size() < kMaxEntries) {
        uint32_t v = unsignedValue(scan, "numFmtId", 0x10000);
        if (v < 0x10000) wb.numberFormats[uint16_t(v)] = *code;
      }
    } else if (n == "fonts") {
      section = Section::Fonts;
    } else if (n == "fills") {
      section = Section::Fills;
    } else if (n == "borders") {
      section = Section::Borders;
    } else if (n == "cellXfs") {
      section = Section::CellXfs;
    } else if (section == Section::Fonts) {
      if (n == "font") {
        // Past the limit, font stays null and the children of that font are skipped. The pointer
        // into the vector is cleared at </font>, before the next emplace_back can move the
        // entries.
        if (fonts.size() < kMaxEntries) font = &fonts.emplace_back();
      } else if (!font) {
        continue;
      } else if (n == "b") {
        // A <b/> without val means bold.
        font->bold = flagValue(scan, "val", true);
      } else if (n == "i") {
        font->italic = flagValue(scan, "val", true);
      } else if (n == "strike") {
        font->strike = flagValue(scan, "val", true);
      } else if (n == "u") {
        font->underline = underlineFrom(scan.rawAttribute("val"));
      } else if (n == "sz") {
        auto v = scan.rawAttribute("val");
        auto size = v ? text::parseNumber(*v) : std::nullopt;
        // Sizes not strictly between 0 and 1000 are ignored.
        if (size && *size > 0 && *size < 1000) font->size = *size;
      } else if (n == "name") {
        if (auto v = scan.attribute("val")) font->name = *v;
      } else if (n == "color") {
        font->color = colors.resolve(scan);
      }
    } else if (section == Section::Fills) {
      if (n == "fill") {
        if (fills.size() < kMaxEntries) fill = &fills.emplace_back();
      } else if (!fill) {
        continue;
      } else if (n == "patternFill") {
        // A patternFill without a type shows nothing, except that its colours name a solid
        // fill in files from some writers; the type decides as it does for spreadsheets.
        fill->pattern = enumFrom(scan.rawAttribute("patternType"), kPatterns, FillPattern::None);
      } else if (n == "gradientFill") {
        inGradient = true;
        // Each gradient starts uncoloured, so only its first <color> sets the fill.
        gradientColored = false;
      } else if (n == "fgColor") {
        fill->foreground = colors.resolve(scan);
      } else if (n == "bgColor") {
        fill->background = colors.resolve(scan);
      } else if (n == "color" && inGradient && !gradientColored) {
        // A gradient is shown as its first colour.
        fill->pattern = FillPattern::Solid;
        fill->foreground = colors.resolve(scan);
        gradientColored = true;
      }
    } else if (section == Section::Borders) {
      if (n == "border") {
        // A new border may move the earlier ones: no side pointer outlives it.
        border = borders.size() < kMaxEntries ? &borders.emplace_back() : nullptr;
        side = nullptr;
        if (border) {
          border->diagonalUp = flagValue(scan, "diagonalUp", false);
          border->diagonalDown = flagValue(scan, "diagonalDown", false);
        }
        continue;
      } else if (!border) {
        continue;
      } else if (n == "left" || n == "start") {
        side = &border->left;
      } else if (n == "right" || n == "end") {
        side = &border->right;
      } else if (n == "top") {
        side = &border->top;
      } else if (n == "bottom") {
        side = &border->bottom;
      } else if (n == "diagonal") {
        side = &border->diagonal;
      } else if (n == "color" && side) {
        // A colour applies only inside a side element and leaves that side's style as it is.
        side->color = colors.resolve(scan);
        continue;
      } else {
        continue;
      }
      // Every side element sets its style, with none when the attribute is absent or unknown.
      if (side)
        side->style = enumFrom(scan.rawAttribute("style"), kBorderStyles, BorderStyle::None);
    } else if (section == Section::CellXfs) {
      if (n == "xf") {
        // At most 65535 cell formats are kept; later xf elements and their children are skipped.
        if (xfs.size() >= kMaxEntries - 1) continue;
        xf = &xfs.emplace_back();
        xf->numFmtId = unsignedValue(scan, "numFmtId");
        xf->fontId = unsignedValue(scan, "fontId");
        xf->fillId = unsignedValue(scan, "fillId");
        xf->borderId = unsignedValue(scan, "borderId");
      } else if (!xf) {
        continue;
      } else if (n == "alignment") {
        CellStyle& a = xf->alignment;
        a.horizontal =
            enumFrom(scan.rawAttribute("horizontal"), kHorizontal, HorizontalAlign::General);
        a.vertical = enumFrom(scan.rawAttribute("vertical"), kVertical, VerticalAlign::Bottom);
        a.wrap = flagValue(scan, "wrapText", false);
        a.shrinkToFit = flagValue(scan, "shrinkToFit", false);
        // Indent is capped at 250, and a rotation above 180 other than 255 becomes 0.
        a.indent = uint8_t(std::min<uint32_t>(unsignedValue(scan, "indent"), 250));
        uint32_t rotation = unsignedValue(scan, "textRotation");
        a.rotation = uint16_t(rotation <= 180 || rotation == 255 ? rotation : 0);
      } else if (n == "protection") {
        // Protection defaults to locked and not hidden when its attributes are absent.
        xf->alignment.locked = flagValue(scan, "locked", true);
        xf->alignment.hidden = flagValue(scan, "hidden", false);
      }
    }
  }

  // An id beyond its table leaves the CellStyle's default font, fill or border, and a numFmtId of
  // 0x10000 or more becomes 0.
  wb.styles.clear();
  wb.styles.reserve(xfs.size());
  for (const RawXf& raw : xfs) {
    CellStyle s = raw.alignment;
    s.numFmtId = raw.numFmtId < 0x10000 ? uint16_t(raw.numFmtId) : 0;
    if (raw.fontId < fonts.size()) s.font = fonts[raw.fontId];
    if (raw.fillId < fills.size()) s.fill = fills[raw.fillId];
    if (raw.borderId < borders.size()) s.border = borders[raw.borderId];
    wb.styles.push_back(std::move(s));
  }
  // A part without any cell format still leaves one default style, so style index 0 is always
  // valid after this call.
  if (wb.styles.empty()) wb.styles.emplace_back();
}

}  // namespace orvane::sheet
