#pragma once
// Theme colours, colour resolution (with the DrawingML colour modifiers) and the fills and
// outlines of shapes and table cells, the theme's style matrix included.
#include <map>
#include <optional>
#include <string>

#include "slides/package_access.h"
#include "slides/xml_query.h"

namespace orvane::slides {

// Reads `masterPart`'s colour map and its own theme (once per master) and makes them the
// ones colours resolve against; does nothing when the name is empty.
void loadThemeColors(DeckContext& context, const std::string& masterPart);

struct ColorValue {
  std::string color;  // "#RRGGBB"
  double alpha = 1;   // 0..1
};

// The colour held by a colour container (solidFill, gs, bgRef…) with its modifiers
// (lumMod, lumOff, tint, shade, satMod, alpha) applied. `phClr` stands in for the
// placeholder colour of the theme's style matrix.
std::optional<ColorValue> resolveColorValue(const DeckContext& context,
                                            const std::optional<Element>& container,
                                            const ColorValue* phClr = nullptr);

// The colour alone as "#RRGGBB", or nothing. Only "#" and six hex digits ever come out.
std::optional<std::string> resolveColor(const DeckContext& context,
                                        const std::optional<Element>& container);

struct FillResult {
  std::optional<std::string> fill;  // solid colour (a gradient's first stop)
  std::optional<std::string> img;   // picture fill, data URI
  bool decided = false;             // a fill child was found (noFill included)
  double alpha = 1;
  std::optional<Paint> paint;  // gradient or pattern
  std::optional<Crop> crop;    // of a picture fill
  std::optional<Tile> tile;    // a picture fill repeated as tiles
};

// The fill named by the first fill child (solidFill, gradFill, blipFill, pattFill,
// noFill) of an spPr, tcPr or bg properties element.
FillResult resolveFill(DeckContext& context, const std::optional<Element>& properties,
                       const std::map<std::string, std::string>& relsById,
                       const ColorValue* phClr = nullptr);

// A fill element itself (solidFill, gradFill…) rather than its parent.
FillResult fillFromElement(DeckContext& context, const Element& fill,
                           const std::map<std::string, std::string>& relsById,
                           const ColorValue* phClr = nullptr);

// An `ln` element's outline laid over `base` (the style matrix's line, or defaults).
LineStyle resolveLine(const DeckContext& context, const std::optional<Element>& ln,
                      LineStyle base = {}, const ColorValue* phClr = nullptr);

// The theme's style matrix: fill (idx 1..3), background fill (idx 1001..), line (1..3),
// each with the reference's own colour standing in for phClr.
std::optional<FillResult> themeFill(DeckContext& context, int idx, const ColorValue& phClr);
std::optional<LineStyle> themeLine(const DeckContext& context, int idx, const ColorValue& phClr);
// The picture part of a picture fill in the theme's fill or background fill lists (empty
// when that entry is no picture) and its tiling, the picture's size not yet known.
struct ThemePicture {
  std::string part;
  std::optional<Tile> tile;
};
ThemePicture themeFillPicture(const DeckContext& context, int idx);

// The `tile` of a blipFill, the picture's own size read from its header.
std::optional<Tile> tileOf(const Element& blipFill, const std::string& picture);

// The `srcRect` of a blipFill as a crop; nothing when it cuts nothing.
std::optional<Crop> cropOf(const std::optional<Element>& blipFill);

// "#" and six hex digits, upper-cased; nothing for any other text.
std::optional<std::string> hexColor(std::string_view sixDigits);

}  // namespace orvane::slides
