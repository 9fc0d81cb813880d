/*
 * Turns .doc character and paragraph properties into the shared TextFormatting and writes them as
 * HTML attributes. paragraphFormatting samples the paragraph's opening text to choose between the
 * style's plain and East Asian font, then adds alignment, indents, spacing and line height;
 * characterFormatting does the same choice for a run. appendStyle serialises any formatting
 * through styleAttribute and escapes it, and appendListLabel writes a list item's number.
 */
#include "word/doc_block_style.h"

#include "word/html_text.h"

namespace orvane::word {
namespace {

bool eastAsian(std::string_view text) {
  // Any UTF-8 sequence of three bytes from U+2E80 on (CJK scripts and punctuation).
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0xE2 && b <= 0xEF && !(b == 0xE2 && static_cast<unsigned char>(text[i + 1]) < 0xBA)) {
      return true;
    }
  }
  return false;
}

// An index outside the font table or naming an empty entry gives no family rather than an empty
// one.
std::optional<std::string> fontName(int index, const std::vector<std::string>& fonts) {
  if (index < 0 || static_cast<std::size_t>(index) >= fonts.size()) return std::nullopt;
  if (fonts[static_cast<std::size_t>(index)].empty()) return std::nullopt;
  return fonts[static_cast<std::size_t>(index)];
}

}  // namespace

bool holdsEastAsian(std::string_view text) { return eastAsian(text); }

TextFormatting characterFormatting(const CharProps& c, std::string_view text,
                                   const std::vector<std::string>& fonts) {
  return characterFormatting(c, eastAsian(text), fonts);
}

TextFormatting characterFormatting(const CharProps& c, bool eastAsianText,
                                   const std::vector<std::string>& fonts) {
  TextFormatting f;
  f.fontFamily = fontName(c.font, fonts);
  if (eastAsianText) {
    // The East Asian font replaces the plain one only when it resolves; otherwise the plain font
    // stays.
    if (auto name = fontName(c.eastAsianFont, fonts)) f.fontFamily = name;
  }
  // Sizes are in half points: 21 gives 10.5pt; zero or less leaves the size unset.
  if (c.halfPoints > 0) f.fontSizePt = c.halfPoints / 2.0;
  if (c.rgb) f.color = *c.rgb;
  if (c.highlight) f.backgroundColor = *c.highlight;
  if (c.bold) f.bold = true;
  if (c.italic) f.italic = true;
  if (c.underline) f.underline = true;
  if (c.strike) f.strike = true;
  return f;
}

TextFormatting paragraphFormatting(const DocParagraph& p, const std::vector<std::string>& fonts) {
  std::string text;
  for (const DocInline& in : p.inlines) {
    // Text stops being gathered once it passes 64 bytes, so only the opening runs decide the East
    // Asian font.
    if (text.size() > 64) break;
    text += in.text;
  }
  TextFormatting f = characterFormatting(p.styleChars, text, fonts);
  const ParaProps& pp = p.props;
  // 1 centres, 2 aligns right, 3 and 4 justify; any other value leaves alignment unset.
  switch (pp.jc) {
    case 1:
      f.textAlign = TextAlign::center;
      break;
    case 2:
      f.textAlign = TextAlign::right;
      break;
    case 3:
    case 4:
      f.textAlign = TextAlign::justify;
      break;
    default:
      break;
  }
  auto points = [](const std::optional<int>& twips) -> std::optional<double> {
    // A zero amount counts as unset; 360 twips gives 18pt.
    if (!twips || *twips == 0) return std::nullopt;
    return *twips / 20.0;
  };
  f.marginLeftPt = points(pp.left);
  f.textIndentPt = points(pp.firstLine);
  f.marginTopPt = points(pp.before);
  f.marginBottomPt = points(pp.after);
  // A fixed line of 240 twips gives 12pt; a multiple of exactly 1.0 is left out.
  if (pp.lineTwips) f.lineHeightPt = *pp.lineTwips / 20.0;
  if (pp.lineMultiple && *pp.lineMultiple != 1.0) f.lineHeight = *pp.lineMultiple;
  return f;
}

void appendStyle(std::string& out, const TextFormatting& formatting) {
  const std::string css = styleAttribute(formatting);
  if (css.empty()) return;
  out += " style=\"";
  appendEscaped(out, css, true);
  out += '"';
}

void appendListLabel(std::string& out, const ListLabel& label) {
  out += " data-ov-label=\"";
  appendEscaped(out, label.text, true);
  out += '"';
  // Bullets carry only their label; numbered items also get value, so number 4 writes value="4".
  if (!label.bullet) out += " value=\"" + std::to_string(label.number) + "\"";
}

}  // namespace orvane::word
