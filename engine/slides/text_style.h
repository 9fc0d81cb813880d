#pragma once
// Text properties of DrawingML text and their inheritance. A paragraph's properties are
// laid over each other from the widest to the narrowest source: the presentation's
// default text style, the master's text styles (title, body or other) by level, the
// master's and the layout's matching placeholder, the shape's own list styles, the
// paragraph, and last the run. Every field is optional so that a narrower source
// changes only what it states.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "slides/slide_model.h"
#include "slides/xml_query.h"

namespace orvane::slides {

struct RunProps {
  std::optional<double> size;  // hundredths of a point
  std::optional<bool> bold, italic, underline, strike;
  std::optional<std::string> caps;              // "all", "small" or "none"
  std::optional<std::string> color;             // "#RRGGBB"
  std::optional<std::string> latin, eastAsian;  // typefaces as written ("+mn-lt" allowed)
  std::optional<double> baseline;               // thousandths of a percent; + raises

  void overlay(const RunProps& top);
};

// Line or paragraph spacing: a percentage (of the line, or of the font size) or points.
struct Spacing {
  bool percent = true;
  double value = 0;  // percent: 100000 = 100 %; points: hundredths of a point
};

struct Bullet {
  enum class Kind { None, Char, AutoNumber, Picture };
  Kind kind = Kind::None;
  std::string character;  // Kind::Char
  std::string scheme;     // Kind::AutoNumber: "arabicPeriod", "romanUcParenR"…
  int startAt = 1;
};

// A tab stop: where the text after a tab starts ("l"), centres ("ctr") or ends ("r").
struct TabStop {
  double pos = 0;  // EMU from the text area's left edge
  std::string align = "l";
};

struct ParaProps {
  std::optional<std::string> align;          // "l", "ctr", "r", "just", "dist"
  std::optional<double> marginLeft, indent;  // EMU
  std::optional<Spacing> lineSpacing, spaceBefore, spaceAfter;
  std::optional<Bullet> bullet;
  std::optional<std::string> bulletFont;  // typeface; empty: the text's
  std::optional<bool> bulletFontFollowsText;
  std::optional<std::string> bulletColor;   // empty: the text's
  std::optional<double> bulletSizePercent;  // 100000 = 100 %
  std::optional<std::vector<TabStop>> tabs;  // ascending positions
  std::optional<double> defaultTab;          // EMU between default stops
  RunProps runDefaults;

  void overlay(const ParaProps& top);
};

// Levels 1 to 9 of a list style (lvl1pPr… lvl9pPr); level 0 also stands for defPPr.
struct ListStyle {
  std::array<ParaProps, 9> levels;
  void overlay(const ListStyle& top);
};

struct BodyProps {
  std::optional<std::string> anchor;                                   // "t", "ctr", "b"
  std::optional<double> leftInset, rightInset, topInset, bottomInset;  // EMU
  std::optional<bool> wrap;
  std::optional<std::string> vertical;  // "horz", "vert", "vert270", "eaVert"…
  // Autofit: "norm" (shrink text on overflow), "shape" or "none".
  std::optional<std::string> autofit;
  double fontScale = 100000, lineSpacingReduction = 0;  // as stored by normAutofit

  void overlay(const BodyProps& top);
};

// Everything a text body inherits before its own list styles: the list style by level
// and the body properties.
struct InheritedText {
  ListStyle list;
  BodyProps body;
};

// What the text of a shape starts from: the chain up to and including the layout's
// placeholder, for a placeholder of `phType`/`phIndex` (phType empty: not a placeholder).
InheritedText inheritedText(DeckContext& context, const std::string& layoutPart,
                            const std::string& phType, const std::string& phIndex);

ParaProps readParaProps(const DeckContext& context, const Element& pPr);
RunProps readRunProps(const DeckContext& context, const Element& rPr);
ListStyle readListStyle(const DeckContext& context, const std::optional<Element>& lstStyle);
BodyProps readBodyProps(const std::optional<Element>& bodyPr);

// A typeface as drawn: theme fonts ("+mj-lt", "+mn-ea"…) resolved through the theme of
// `masterPart`; empty when unknown.
std::string resolveTypeface(DeckContext& context, const std::string& masterPart,
                            const std::string& typeface);

// Cached per deck: the master's text styles, the placeholders' inherited text, themes'
// fonts. Held by the DeckContext.
struct TextStyleCache;

}  // namespace orvane::slides
