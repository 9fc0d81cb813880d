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

// The first-row look of a table: w:firstRow="1", or bit 0x20 of the older hexadecimal val.
bool looksAtFirstRow(pugi::xml_node look) {
  if (!look) return false;
  if (const pugi::xml_attribute first = look.attribute("w:firstRow")) {
    const std::string_view v = first.value();
    return v == "1" || v == "true" || v == "on";
  }
  const unsigned long bits = std::strtoul(look.attribute("w:val").value(), nullptr, 16);
  return (bits & 0x20) != 0;
}

}  // namespace

bool BorderSet::any() const {
  return std::any_of(std::begin(side), std::end(side), [](const auto& s) { return s.has_value(); });
}

std::optional<std::string> borderValue(pugi::xml_node border, const DocxStyles& styles) {
  if (!border) return std::nullopt;
  const char* style = lineStyle(border.attribute("w:val").value());
  if (!style) return std::string("none");
  // Eighths of a point; Word draws at least a quarter point and at most six points.
  const auto eighths = parseInt(border.attribute("w:sz").value()).value_or(4);
  const double width = std::clamp(eighths, 2, 96) / 8.0;
  const std::uint32_t color = styles.colorOf(border, "w:color", "w:themeColor").value_or(0);
  char text[48];
  std::snprintf(text, sizeof text, "%.4gpt %s #%06x", width, style, static_cast<unsigned>(color));
  return std::string(text);
}

void readBorders(pugi::xml_node borders, const DocxStyles& styles, BorderSet& into) {
  if (!borders) return;
  for (int i = 0; i < 6; ++i) {
    pugi::xml_node side = borders.child(kSideNames[i][0]);
    if (!side && kSideNames[i][1]) side = borders.child(kSideNames[i][1]);
    if (auto value = borderValue(side, styles)) into.side[i] = std::move(value);
  }
}

TableBorders::TableBorders(pugi::xml_node tbl, const DocxStyles& styles) : styles_(styles) {
  const pugi::xml_node tblPr = tbl.child("w:tblPr");
  const bool firstRowLook = looksAtFirstRow(tblPr.child("w:tblLook"));
  if (auto styleId = childVal(tblPr, "w:tblStyle")) {
    styles.forChain(*styleId, [&](const StyleInfo& s) {
      readBorders(s.node.child("w:tblPr").child("w:tblBorders"), styles, table_);
      if (!firstRowLook) return;
      for (pugi::xml_node part = s.node.child("w:tblStylePr"); part;
           part = part.next_sibling("w:tblStylePr")) {
        if (std::string_view(part.attribute("w:type").value()) == "firstRow") {
          readBorders(part.child("w:tcPr").child("w:tcBorders"), styles, firstRow_);
        }
      }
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

std::string TableBorders::cellStyle(pugi::xml_node tcPr, bool firstRow, bool lastRow,
                                    bool firstColumn, bool lastColumn) const {
  if (!known()) return {};
  BorderSet cell;
  cell.side[kTop] = table_.side[firstRow ? kTop : kInsideH];
  cell.side[kBottom] = table_.side[lastRow ? kBottom : kInsideH];
  cell.side[kLeft] = table_.side[firstColumn ? kLeft : kInsideV];
  cell.side[kRight] = table_.side[lastColumn ? kRight : kInsideV];
  if (firstRow) {
    const BorderSet& head = firstRow_;
    for (int i : {kTop, kLeft, kRight}) {
      if (head.side[i]) cell.side[i] = head.side[i];
    }
    if (head.side[kBottom]) cell.side[kBottom] = head.side[kBottom];
    if (!firstColumn && head.side[kInsideV]) cell.side[kLeft] = head.side[kInsideV];
    if (!lastColumn && head.side[kInsideV]) cell.side[kRight] = head.side[kInsideV];
  }
  readBorders(tcPr.child("w:tcBorders"), styles_, cell);
  static constexpr const char* kProperties[] = {"border-top", "border-left", "border-bottom",
                                                "border-right"};
  std::string css;
  for (int i = 0; i < 4; ++i) {
    if (!css.empty()) css += ';';
    css += kProperties[i];
    css += ':';
    css += cell.side[i].value_or("none");
  }
  return css;
}

}  // namespace orvane::word
