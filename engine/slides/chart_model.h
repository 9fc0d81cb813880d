#pragma once
// A chart part read for drawing: its kind, series with the values the part caches,
// categories, axes, legend and number formats.
#include <optional>
#include <string>
#include <string_view>

#include "slides/colors.h"
#include "slides/slide_model.h"

namespace orvane::slides {

// Nothing when the part does not parse or holds no series with values.
std::optional<ChartData> readChart(const DeckContext& context, std::string_view chartXml);

// A number as the chart's format code shows it ("General", "0.0", "#,##0", "0%",
// literal text and currency signs around them).
std::string formatChartNumber(double value, std::string_view formatCode);

}  // namespace orvane::slides
