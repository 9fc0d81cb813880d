#pragma once
// A chart drawn from its cached values: bars and columns (clustered, stacked, percent),
// lines, areas, pies and doughnuts, scatter; its title, axes, data labels and legend.
#include <string>

#include "slides/shape_drawing.h"
#include "slides/slide_model.h"

namespace orvane::slides {

class TextMeasurer;

void drawChart(std::string& out, DrawingIds& ids, const ChartData& chart, const GeometryBox& box,
               const TextMeasurer* measurer);

}  // namespace orvane::slides
