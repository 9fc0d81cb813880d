#pragma once
// Graphic frames of a shape tree: tables, charts shown as tables, diagram texts, and the
// box for any other object.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "slides/shape_tree.h"

namespace orvane::slides {

// The caption of the box that stands for an object that is not drawn.
inline constexpr std::string_view kUnsupportedObjectCaption =
    "图表 / SmartArt 等复杂对象暂不支持预览";

struct ChartSeries {
  std::string name;
  std::vector<double> vals;  // NaN: missing value
};

struct ChartSummary {
  std::string title;
  std::vector<std::string> cats;
  std::vector<ChartSeries> series;
};

// Appends at most one shape for the frame, and for a table its cells' editable texts.
void extractGraphicFrame(DeckContext& context, const Element& element,
                         const GroupTransform& transform, const RelsById& rels,
                         const PlaceholderGeoMap& placeholders, const WalkTarget& target);

// Title, categories and series with values of a chart part; nothing when it does not
// parse or has no series with values.
std::optional<ChartSummary> summarizeChart(std::string_view chartXml);

TableData chartToTable(const ChartSummary& summary);

// The DrawingML texts of a diagram data part, white space collapsed, blanks and
// immediate repeats left out.
std::vector<std::string> diagramTexts(std::string_view dataXml);

}  // namespace orvane::slides
