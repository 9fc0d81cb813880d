#pragma once
// The formatting the Word page carries in `style` attributes, shared by every reader that
// puts a document on the page (.docx converter, legacy .doc reader) and by the save.
//
// Only these properties are ever written: font-family font-size color background-color
// text-align margin-left text-indent margin-top margin-bottom line-height font-weight
// font-style text-decoration text-transform font-variant. Values are numbers with a fixed unit,
// colours as #rrggbb, keywords from a closed list, and one font family name quoted and escaped;
// nothing a document says becomes style sheet text of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::word {

enum class TextAlign { left, center, right, justify };

struct TextFormatting {
  // Character formatting.
  std::optional<std::string> fontFamily;
  std::optional<double> fontSizePt;
  std::optional<std::uint32_t> color;            // 0xRRGGBB
  std::optional<std::uint32_t> backgroundColor;  // 0xRRGGBB (highlight, shading)
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<bool> strike;
  std::optional<bool> caps;       // shown in capitals (text-transform: uppercase)
  std::optional<bool> smallCaps;  // font-variant: small-caps
  // Paragraph formatting.
  std::optional<TextAlign> textAlign;
  std::optional<double> marginLeftPt;
  std::optional<double> textIndentPt;  // negative for a hanging indent
  std::optional<double> marginTopPt;
  std::optional<double> marginBottomPt;
  std::optional<double> lineHeight;    // a multiple of the font's line (1.15, 2)
  std::optional<double> lineHeightPt;  // an exact or least line pitch; wins over lineHeight
};

// The declarations for a `style` attribute, e.g. "font-family:'Liberation Serif';
// font-size:12pt;font-weight:bold", not yet escaped for the attribute. Values out of range
// (negative sizes, indents beyond a page, non-finite numbers) and empty family names are
// left out. Empty when nothing is set.
std::string styleAttribute(const TextFormatting& formatting);

// What `formatting` sets that `base` does not already give, property by property; a
// property `base` sets and `formatting` leaves unset stays unset (it is inherited).
TextFormatting formattingBeyond(const TextFormatting& formatting, const TextFormatting& base);

// A font family name as a quoted CSS string: control characters and line ends dropped,
// quote and backslash escaped, at most 64 characters; nullopt when nothing visible remains.
std::optional<std::string> quotedFontFamily(std::string_view name);

// A colour given as six hexadecimal digits ("1F3864"); nullopt for anything else
// ("auto", names, short forms).
std::optional<std::uint32_t> parseHexColor(std::string_view text);

}  // namespace orvane::word
