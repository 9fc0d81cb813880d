#pragma once
// Drawing a shape's text block: its lines placed by alignment and vertical anchor.
// Internal to the slide renderer.
#include <string_view>

#include "slides/slide_model.h"
#include "slides/svg_builder.h"

namespace orvane::slides {

// The text shown in the box of an object that is not drawn, over its dashed frame.
void drawPlaceholderBox(svg::SvgBuilder& out, const svg::Box& b, const ShapeRecord& shape,
                        std::string_view color, double size);

// Text laid out as the deck designs it, its frame's top left at the box's.
void drawLaidOutText(svg::SvgBuilder& out, const svg::Box& b, const TextBlock& block);

// A shape's fitted lines in its box.
void drawTextShape(svg::SvgBuilder& out, const svg::Box& b, const ShapeRecord& shape,
                   std::string_view color, double size);

}  // namespace orvane::slides
