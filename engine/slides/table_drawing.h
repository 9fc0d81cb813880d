#pragma once
// A table drawn as the deck designs it: merged cells, each cell's fill and borders, text
// placed within the cell's insets, rows as tall as their text needs.
#include <string_view>

#include "slides/slide_model.h"
#include "slides/svg_builder.h"

namespace orvane::slides {

class TextMeasurer;

void drawDesignedTable(svg::SvgBuilder& out, const svg::Box& box, const ShapeRecord& shape,
                       std::string_view color, double size, const TextMeasurer* measurer);

}  // namespace orvane::slides
