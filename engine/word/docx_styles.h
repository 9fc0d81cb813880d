#pragma once
// The style chain of a WordprocessingML document: document defaults, paragraph styles
// with their basedOn chains, character styles and theme fonts, resolved into the page's
// formatting vocabulary; plus style names and the numbering a paragraph style passes on.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "word/style_vocabulary.h"

namespace orvane::word {

struct StyleInfo {
  std::string type;  // "paragraph", "character", "table", "numbering"
  std::string name;
  std::string basedOn;
  std::optional<std::string> numId;  // numbering given by the style itself
  std::optional<int> ilvl;
  std::optional<int> outlineLevel;  // 0 for a first-level heading
  pugi::xml_node pPr;               // the style's own properties; the styles part
  pugi::xml_node rPr;               // outlives this object
  pugi::xml_node node;              // the w:style element (a table style's parts)
};

struct NumberingRef {
  std::string numId;
  int ilvl = 0;
};

class DocxStyles {
 public:
  void readTheme(pugi::xml_node themeRoot);
  void readStyles(pugi::xml_node stylesRoot);
  // The settings' w:clrSchemeMapping: which scheme colour text1, background1 and the other
  // mapped names stand for (light text on a dark background, for one).
  void readColorMapping(pugi::xml_node settingsRoot);

  const StyleInfo* find(std::string_view styleId) const;
  // The style of paragraphs that name none.
  const std::string& defaultParagraphStyle() const { return defaultParagraphStyle_; }

  // Calls `visit` with each style of the chain from `styleId` on, root first.
  template <typename Visit>
  void forChain(std::string_view styleId, Visit visit) const;

  // The numbering a paragraph style passes on through its basedOn chain.
  std::optional<NumberingRef> styleNumbering(std::string_view styleId) const;
  // The outline level a paragraph style gives through its basedOn chain.
  std::optional<int> outlineLevel(std::string_view styleId) const;

  // Document defaults and the default paragraph style: what every paragraph starts from.
  const TextFormatting& baseFormatting() const { return base_; }
  // Document defaults followed by the paragraph style's chain, root first.
  TextFormatting paragraphStyleFormatting(std::string_view styleId) const;
  // A character style's chain applied on top of `into`.
  void applyCharacterStyle(std::string_view styleId, TextFormatting& into) const;

  void applyParagraphProperties(pugi::xml_node pPr, TextFormatting& into) const;
  void applyRunProperties(pugi::xml_node rPr, TextFormatting& into) const;

  // The colour an element gives through `colorAttribute` ("w:color", "w:fill"), or through
  // the theme (`themeAttribute` with its Tint and Shade beside it) where it names a theme
  // colour; nullopt for "auto" and anything unreadable.
  std::optional<std::uint32_t> colorOf(pugi::xml_node element, const char* colorAttribute,
                                       const char* themeAttribute) const;

 private:
  std::map<std::string, StyleInfo, std::less<>> styles_;
  std::string defaultParagraphStyle_;
  pugi::xml_node defaultPPr_, defaultRPr_;
  TextFormatting defaults_;  // document defaults alone
  TextFormatting base_;
  std::string majorFont_, minorFont_, majorEastAsia_, minorEastAsia_;
  // dk1 lt1 dk2 lt2 accent1-6 hlink folHlink of the theme's colour scheme.
  std::array<std::optional<std::uint32_t>, 12> themeColors_;
  // The scheme slot of each mapped name (text1, background1, text2, background2, accent1-6,
  // hyperlink, followedHyperlink), by default its usual one.
  std::array<int, 12> mappedSlots_ = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  int themeSlot(std::string_view name) const;
  mutable std::map<std::string, TextFormatting, std::less<>> paragraphCache_;
};

// Bounded: basedOn chains may loop in damaged files.
template <typename Visit>
void DocxStyles::forChain(std::string_view styleId, Visit visit) const {
  const StyleInfo* chain[16];
  int length = 0;
  for (const StyleInfo* s = find(styleId); s && length < 16; s = find(s->basedOn)) {
    chain[length++] = s;
    if (s->basedOn.empty()) break;
  }
  for (int i = length - 1; i >= 0; --i) visit(*chain[i]);
}

// w:val of a child element, or nullopt when the child is absent.
std::optional<std::string_view> childVal(pugi::xml_node parent, const char* childName);
// Integer of an attribute text; nullopt unless it is a whole number in int range.
std::optional<int> parseInt(std::string_view text);
// A toggle property (w:b, w:i, ...): on unless its value says off.
bool toggleOn(pugi::xml_node property);
// `rgb` with its HSL lightness moved toward white (`tint`) or black (`shade`), each a
// fraction 0-255 of the colour kept, as WordprocessingML's themeTint and themeShade.
std::uint32_t tintedColor(std::uint32_t rgb, std::optional<int> tint, std::optional<int> shade);

}  // namespace orvane::word
