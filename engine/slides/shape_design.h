#pragma once
// What a shape's properties say about how it looks beyond its box: geometry and its
// adjustments, custom paths, fill, outline, the style's references into the theme,
// rotation, flips and a picture's crop.
#include <optional>

#include "slides/colors.h"
#include "slides/shape_tree.h"

namespace orvane::slides {

// Fills in geometry, adjustments, custom paths, fill, picture fill, outline, rotation,
// flips and crop of `shape` from the element (sp, cxnSp or pic) and its spPr.
void readShapeDesign(DeckContext& context, const Element& element, bool isPicture,
                     const RelsById& rels, ShapeRecord& shape);

// The custom geometry paths of a custGeom element on a shape w × h (EMU), its guides
// evaluated. A path without its own size is drawn in the shape's.
std::vector<CustomPath> readCustomGeometry(const Element& custGeom, double w, double h);

}  // namespace orvane::slides
