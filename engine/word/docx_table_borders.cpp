/*
 * Turns WordprocessingML border elements into CSS border text and layers them per table cell. The
 * constructor gathers the table style chain's w:tblBorders and then the table's own, and notes
 * whether any cell carries w:tcBorders. cellStyle starts each cell from the table's outer or
 * inside lines, overlays the conditional style parts in the order given, then the cell's own
 * borders. It keeps a reference to the DocxStyles, which must outlive it.
 */
#include "word/docx_table_borders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace orvane::word {
namespace {

// Sides as WordprocessingML names them; start and end stand for left and right.
constexpr const char* kSideNames[6][2] = {{"w:top", nullptr},     {"w:left", "w:start"},
                                          {"w:bottom", nullptr},  {"w:right", "w:end"},
                                          {"w:insideH", nullptr}, {"w:insideV", nullptr}};

// The double-line families give double and dash* gives dashed; any other value, including an empty
// or missing one, is drawn solid.
const char* lineStyle(std::string_view value) {
  if (value == "nil" || value == "none") return nullptr;
  if (value == "double" || value.starts_with("thinThick") || value.starts_with("thickThin") ||
      value == "triple") {
    return "double";
  }
  if (value == "dotted") return "dotted";
  if (value.starts_with("dash")) return "dashed";
  return "solid";
}

}  // namespace

bool BorderSet::any() const {
  return std::any_of(std::begin(side), std::end(side), [](const auto& s) { return s.has_value(); });
}

// nil or none gives the string "none", so an explicit absence still overrides lower layers;
// nullopt only for a missing element.
std::optional<std::string> borderValue(pugi::xml_node border, const DocxStyles& styles) {
  if (!border) return std::nullopt;
  const char* style = lineStyle(border.attribute("w:val").value());
  if (!style) return std::string("none");
  // Eighths of a point; Word draws at least a quarter point and at most six points.
  const auto eighths = parseInt(border.attribute("w:sz").value()).value_or(4);
  const double width = std::clamp(eighths, 2, 96) / 8.0;
  const std::uint32_t color = styles.colorOf(border, "w:color", "w:themeColor").value_or(0);
  char text[48];
  // w:sz="12" with colour 0xFF0000 prints "1.5pt solid #ff0000".
  std::snprintf(text, sizeof text, "%.4gpt %s #%06x", width, style, static_cast<unsigned>(color));
  return std::string(text);
}

// Only sides whose element exists change `into`, so successive calls layer later sources over
// earlier ones.
void readBorders(pugi::xml_node borders, const DocxStyles& styles, BorderSet& into) {
  if (!borders) return;
  for (int i = 0; i < 6; ++i) {
    pugi::xml_node side = borders.child(kSideNames[i][0]);
    if (!side && kSideNames[i][1]) side = borders.child(kSideNames[i][1]);
    if (auto value = borderValue(side, styles)) into.side[i] = std::move(value);
  }
}

TableBorders::TableBorders(pugi::xml_node tbl, const DocxStyles& styles, bool partBorders)
    : styles_(styles), partBorders_(partBorders) {
  const pugi::xml_node tblPr = tbl.child("w:tblPr");
  if (auto styleId = childVal(tblPr, "w:tblStyle")) {
    styles.forChain(*styleId, [&](const StyleInfo& s) {
      readBorders(s.node.child("w:tblPr").child("w:tblBorders"), styles, table_);
    });
  }
  readBorders(tblPr.child("w:tblBorders"), styles, table_);
  for (pugi::xml_node tr = tbl.child("w:tr"); tr && !cellsHaveBorders_;
       tr = tr.next_sibling("w:tr")) {
    for (pugi::xml_node tc = tr.child("w:tc"); tc; tc = tc.next_sibling("w:tc")) {
      if (tc.child("w:tcPr").child("w:tcBorders")) {
        cellsHaveBorders_ = true;
        break;
      }
    }
  }
}

std::string TableBorders::cellStyle(pugi::xml_node tcPr, const CellPlace& place,
                                    const std::vector<StylePart>& parts) const {
  if (!known()) return {};
  BorderSet cell;
  // In a 3 by 3 table, the middle cell takes insideH for its top and bottom and insideV for its
  // left and right.
  cell.side[kTop] = table_.side[place.firstRow() ? kTop : kInsideH];
  cell.side[kBottom] = table_.side[place.lastRow() ? kBottom : kInsideH];
  cell.side[kLeft] = table_.side[place.firstColumn() ? kLeft : kInsideV];
  cell.side[kRight] = table_.side[place.lastColumn() ? kRight : kInsideV];
  for (const StylePart& part : parts) {
    if (part.shape == PartShape::kTable) continue;  // the table's own borders stand for it
    BorderSet given;
    readBorders(part.tcPr.child("w:tcBorders"), styles_, given);
    if (!given.any()) continue;
    // The sides of the part's region that this cell shares, and the lines inside it.
    const bool rows = part.shape == PartShape::kRow, columns = part.shape == PartShape::kColumn;
    // A row part's left and right edges apply only to its end cells, and a column part's top and
    // bottom only to its end rows; elsewhere the part's inside lines apply.
    const int top = columns && !place.firstRow() ? kInsideH : kTop;
    const int bottom = columns && !place.lastRow() ? kInsideH : kBottom;
    const int left = rows && !place.firstColumn() ? kInsideV : kLeft;
    const int right = rows && !place.lastColumn() ? kInsideV : kRight;
    for (auto [side, from] :
         {std::pair{kTop, top}, {kBottom, bottom}, {kLeft, left}, {kRight, right}}) {
      if (given.side[from]) cell.side[side] = given.side[from];
    }
  }
  // The cell's own borders come last and override everything above.
  readBorders(tcPr.child("w:tcBorders"), styles_, cell);
  static constexpr const char* kProperties[] = {"border-top", "border-left", "border-bottom",
                                                "border-right"};
  std::string css;
  for (int i = 0; i < 4; ++i) {
    if (!css.empty()) css += ';';
    css += kProperties[i];
    css += ':';
    // Sides still unset print as none.
    css += cell.side[i].value_or("none");
  }
  return css;
}

}  // namespace orvane::word
