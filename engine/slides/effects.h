#pragma once
// Outer shadows and glows: read from an effect list (a shape's, a run's or the theme's
// effect styles) and drawn as SVG filters with ids of the drawing's own making.
#include <optional>
#include <string>

#include "slides/colors.h"
#include "slides/shape_drawing.h"

namespace orvane::slides {

// The outer shadow and glow of an `effectLst`; nothing when it holds neither.
std::optional<Effects> readEffects(const DeckContext& context,
                                   const std::optional<Element>& effectLst,
                                   const ColorValue* phClr = nullptr);

// The theme's effect style `idx` (1-based), phClr standing for the reference's colour.
std::optional<Effects> themeEffects(const DeckContext& context, int idx, const ColorValue& phClr);

// Writes the filter for `effects` around a box (points) and returns the value for a
// filter attribute ("url(#…)"), or "" when there is nothing to draw.
std::string effectFilter(std::string& out, DrawingIds& ids, const Effects& effects,
                         const GeometryBox& box);

}  // namespace orvane::slides
