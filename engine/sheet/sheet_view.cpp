#include "sheet/sheet_view.h"

#include <cstdio>
#include <cstring>

#include "sheet/number_format.h"
#include "sheet/style_names.h"

namespace orvane::sheet {

namespace {

using nlohmann::json;

std::string cssColor(Argb c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06X", c & 0xFFFFFF);
  return buf;
}

std::string nameOf(const auto& names, size_t i) {
  return std::string(style_names::nameOf(names, i));
}

// A style as the page reads it: keys only where the style differs from the default.
json styleJson(const Workbook& wb, const CellStyle& s) {
  json j = json::object();
  const auto code = formatCodeOf(wb, s.numFmtId);
  if (!isGeneralFormat(code)) j["format"] = code;
  const Font& f = s.font;
  if (f.bold) j["bold"] = true;
  if (f.italic) j["italic"] = true;
  if (f.strike) j["strike"] = true;
  if (f.underline != Underline::None)
    j["underline"] = f.underline == Underline::Double || f.underline == Underline::DoubleAccounting
                         ? "double"
                         : "single";
  if (f.color != kAutoColor) j["color"] = cssColor(f.color);
  j["size"] = f.size;
  j["font"] = f.name;
  // Patterns are shown as their foreground colour: the page has no hatching.
  if (s.fill.pattern == FillPattern::Solid && s.fill.foreground != kAutoColor) {
    j["fill"] = cssColor(s.fill.foreground);
  } else if (s.fill.pattern != FillPattern::None && s.fill.pattern != FillPattern::Solid &&
             s.fill.foreground != kAutoColor) {
    j["fill"] = cssColor(s.fill.foreground);
    j["pattern"] = true;
  }
  auto side = [&](const char* key, const BorderSide& b) {
    if (b.style == BorderStyle::None) return;
    j[key] = json::array({nameOf(style_names::kBorderStyles, size_t(b.style)),
                          b.color == kAutoColor ? "#000000" : cssColor(b.color)});
  };
  side("left", s.border.left);
  side("right", s.border.right);
  side("top", s.border.top);
  side("bottom", s.border.bottom);
  if (s.horizontal != HorizontalAlign::General)
    j["h"] = nameOf(style_names::kHorizontal, size_t(s.horizontal));
  if (s.vertical != VerticalAlign::Bottom)
    j["v"] = nameOf(style_names::kVertical, size_t(s.vertical));
  if (s.wrap) j["wrap"] = true;
  if (s.indent) j["indent"] = s.indent;
  if (s.rotation) j["rotation"] = s.rotation;
  return j;
}

json sheetJson(const Sheet& sheet) {
  json j = json::object();
  json merges = json::array();
  for (const Range& r : sheet.merges)
    merges.push_back({r.firstRow, r.firstCol, r.lastRow, r.lastCol});
  j["merges"] = std::move(merges);
  json cols = json::array();
  for (const ColumnInfo& c : sheet.columns) cols.push_back({c.first, c.last, c.width, c.hidden});
  j["cols"] = std::move(cols);
  json rows = json::array();
  for (const RowInfo& r : sheet.rows) rows.push_back({r.row, r.height, r.hidden});
  j["rows"] = std::move(rows);
  j["defaultColWidth"] = sheet.defaultColumnWidth;
  j["defaultRowHeight"] = sheet.defaultRowHeight;
  if (sheet.frozen) {
    j["frozen"] = {sheet.frozen->rows, sheet.frozen->cols};
  } else {
    j["frozen"] = nullptr;
  }
  json formulas = json::array();
  for (const Formula& f : sheet.formulas) {
    if (f.kind == FormulaKind::DataTable) continue;
    formulas.push_back({f.row, f.col, f.text});
  }
  j["formulas"] = std::move(formulas);
  // Array formulas over more than one cell: none of their cells but the first can change.
  json arrays = json::array();
  for (const Formula& f : sheet.formulas) {
    if (f.kind == FormulaKind::Array && f.ref && f.ref->area() > 1)
      arrays.push_back({f.ref->firstRow, f.ref->firstCol, f.ref->lastRow, f.ref->lastCol});
  }
  j["arrays"] = std::move(arrays);
  return j;
}

}  // namespace

json sheetViewJson(const Workbook& wb) {
  json doc = json::object();
  doc["date1904"] = wb.date1904;
  json styles = json::array();
  for (const CellStyle& s : wb.styles) styles.push_back(styleJson(wb, s));
  if (styles.empty()) styles.push_back(styleJson(wb, CellStyle{}));
  doc["styles"] = std::move(styles);
  json sheets = json::array();
  for (const Sheet& s : wb.sheets) sheets.push_back(sheetJson(s));
  doc["sheets"] = std::move(sheets);
  return doc;
}

std::vector<uint8_t> encodeSheetView(const Workbook& wb) {
  const json doc = sheetViewJson(wb);
  // Without any styled cell the style indexes are left out (cellCount 0): every cell has
  // style 0, and a large plain sheet spares the page megabytes of zeros.
  size_t cellCount = 0;
  bool styled = false;
  for (const Sheet& s : wb.sheets) {
    cellCount += s.cells.size();
    styled = styled || !s.cellStyles.empty();
  }
  if (!styled) cellCount = 0;
  // Texts from damaged files may hold invalid UTF-8; they are replaced, not refused.
  const std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);

  const size_t stylesAt = 8;
  const size_t jsonAt = (stylesAt + cellCount * 2 + 3) & ~size_t(3);
  std::vector<uint8_t> out(jsonAt + text.size(), 0);
  const uint32_t header[2] = {uint32_t(cellCount), uint32_t(text.size())};
  std::memcpy(out.data(), header, sizeof header);
  size_t at = stylesAt;
  for (const Sheet& s : wb.sheets) {
    if (!styled) break;
    if (s.cellStyles.empty()) {
      at += s.cells.size() * 2;  // already zero
      continue;
    }
    for (size_t i = 0; i < s.cells.size(); ++i, at += 2) {
      const uint16_t style = s.styleOf(i);
      std::memcpy(out.data() + at, &style, 2);
    }
  }
  std::memcpy(out.data() + jsonAt, text.data(), text.size());
  return out;
}

}  // namespace orvane::sheet
