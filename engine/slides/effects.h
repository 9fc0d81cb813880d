#pragma once
// Outer shadows, glows and soft edges: read from an effect list (a shape's, a run's or the theme's
// effect styles) and drawn as SVG filters with ids of the drawing's own making.
#include <optional>
#include <string>

#include "slides/colors.h"
#include "slides/shape_drawing.h"

namespace orvane::slides {

// The outer shadow, glow and soft edge of an `effectLst`; nothing when it holds none.
std::optional<Effects> readEffects(const DeckContext& context,
                                   const std::optional<Element>& effectLst,
                                   const ColorValue* phClr = nullptr);

// The theme's effect style `idx` (1-based), phClr standing for the reference's colour.
std::optional<Effects> themeEffects(const DeckContext& context, int idx, const ColorValue& phClr);

// Writes the filter for `effects` around a box (points) and returns the value for a
// filter attribute ("url(#…)"), or "" when there is nothing to draw.
std::string effectFilter(std::string& out, DrawingIds& ids, const Effects& effects,
                         const GeometryBox& box);

// Writes the filter that fades a shape's edges inwards over effects.softEdge and returns
// the value for a filter attribute, or "" when the edges stay hard. Meant for the shape's
// body and picture, not its text.
std::string softEdgeFilter(std::string& out, DrawingIds& ids, const Effects& effects,
                           const GeometryBox& box);

}  // namespace orvane::slides
