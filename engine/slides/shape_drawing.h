#pragma once
// Shapes drawn as designed: their geometry filled with colours, gradients, patterns or
// pictures, outlined with width, dash, caps, joins and arrowheads, rotated and flipped;
// pictures cropped. Writes SVG into a drawing that slide_renderer.cpp assembles.
#include <string>

#include "slides/geometry.h"
#include "slides/slide_model.h"

namespace orvane::slides {

// Ids of gradients, patterns and clip paths, unique within one drawing.
struct DrawingIds {
  int next = 0;
  std::string make(char kind) { return std::string(1, kind) + std::to_string(next++); }
};

// True when the shape asks for more than the plain filled box.
bool drawsAsDesigned(const ShapeRecord& shape);

// The opening of the group that rotates the whole shape about its centre ("" when it
// is not rotated); close it with "</g>".
std::string rotationOpen(const ShapeRecord& shape, const GeometryBox& box);

// The shape's body: fill (colour, gradient, pattern, picture fill) and outline.
void drawShapeBody(std::string& out, DrawingIds& ids, const ShapeRecord& shape,
                   const GeometryBox& box);

// A picture, cropped as the deck crops it, clipped to its geometry, with its outline.
void drawPicture(std::string& out, DrawingIds& ids, const ShapeRecord& shape,
                 const GeometryBox& box);

// A gradient or pattern definition; the returned text is the fill attribute's value.
std::string paintReference(std::string& out, DrawingIds& ids, const Paint& paint, double alpha);

// A picture repeated as tiles from the box's top left corner, each tile the picture's own
// size times the tile's scale, mirrored tiles alternating with plain ones. Writes the
// pattern and returns the fill value, or "" when the tiles cannot be sized.
std::string tilePattern(std::string& out, DrawingIds& ids, const GeometryBox& box,
                        const std::string& uri, const Tile& tile);

// stroke, stroke-width, dash, cap and join attributes for an outline (leading space).
std::string strokeAttributes(const LineStyle& line);

// "#RRGGBB" blended towards white (shade > 0) or black (shade < 0).
std::string shadeColor(const std::string& color, double shade);

}  // namespace orvane::slides
