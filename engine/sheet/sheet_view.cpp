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
  // A solid fill is its foreground colour; a pattern is drawn in its foreground colour
  // over its background (white when automatic).
  if (s.fill.pattern == FillPattern::Solid && s.fill.foreground != kAutoColor) {
    j["fill"] = cssColor(s.fill.foreground);
  } else if (s.fill.pattern != FillPattern::None && s.fill.pattern != FillPattern::Solid) {
    j["pattern"] = nameOf(style_names::kPatterns, size_t(s.fill.pattern));
    j["patternColor"] =
        s.fill.foreground == kAutoColor ? "#000000" : cssColor(s.fill.foreground);
    if (s.fill.background != kAutoColor) j["fill"] = cssColor(s.fill.background);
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
  if (s.border.diagonalUp) side("diagonalUp", s.border.diagonal);
  if (s.border.diagonalDown) side("diagonalDown", s.border.diagonal);
  if (s.horizontal != HorizontalAlign::General)
    j["h"] = nameOf(style_names::kHorizontal, size_t(s.horizontal));
  if (s.vertical != VerticalAlign::Bottom)
    j["v"] = nameOf(style_names::kVertical, size_t(s.vertical));
  if (s.wrap) j["wrap"] = true;
  if (s.indent) j["indent"] = s.indent;
  if (s.rotation) j["rotation"] = s.rotation;
  if (s.shrinkToFit) j["shrink"] = true;
  return j;
}

json sheetJson(const Sheet& sheet) {
  json j = json::object();
  json merges = json::array();
  for (const Range& r : sheet.merges)
    merges.push_back({r.firstRow, r.firstCol, r.lastRow, r.lastCol});
  j["merges"] = std::move(merges);
  json cols = json::array();
  for (const ColumnInfo& c : sheet.columns)
    cols.push_back({c.first, c.last, c.width, c.hidden, c.style});
  j["cols"] = std::move(cols);
  json rows = json::array();
  // A row's style (written only with customFormat) covers its cells that have no record.
  for (const RowInfo& r : sheet.rows)
    rows.push_back({r.row, r.height, r.hidden, r.style ? int(*r.style) : -1});
  j["rows"] = std::move(rows);
  j["defaultColWidth"] = sheet.defaultColumnWidth;
  j["defaultRowHeight"] = sheet.defaultRowHeight;
  if (sheet.frozen) {
    j["frozen"] = {sheet.frozen->rows, sheet.frozen->cols};
  } else {
    j["frozen"] = nullptr;
  }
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

namespace {

template <typename T>
void put(std::vector<uint8_t>& out, size_t at, T value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}

}  // namespace

std::vector<uint8_t> encodeSheetView(const Workbook& wb) {
  const json doc = sheetViewJson(wb);
  // Without any styled cell the style indexes are left out (cellCount 0): every cell has
  // style 0, and a large plain sheet spares the page megabytes of zeros.
  size_t cellCount = 0;
  bool styled = false;
  size_t formulaCount = 0;
  size_t formulaBytes = 0;
  for (const Sheet& s : wb.sheets) {
    cellCount += s.cells.size();
    styled = styled || !s.cellStyles.empty();
    for (const Formula& f : s.formulas) {
      if (f.kind == FormulaKind::DataTable) continue;
      ++formulaCount;
      formulaBytes += f.text.size();
    }
  }
  if (!styled) cellCount = 0;
  // Texts from damaged files may hold invalid UTF-8; they are replaced, not refused.
  const std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);

  const size_t stylesAt = kViewHeaderBytes;
  const size_t formulasAt = (stylesAt + cellCount * 2 + 3) & ~size_t(3);
  const size_t jsonAt = formulasAt + formulaCount * 16;
  const size_t formulaTextAt = jsonAt + text.size();
  std::vector<uint8_t> out(formulaTextAt + formulaBytes, 0);
  put<uint32_t>(out, 0, uint32_t(cellCount));
  put<uint32_t>(out, 4, uint32_t(text.size()));
  put<uint32_t>(out, 8, uint32_t(formulaCount));
  put<uint32_t>(out, 12, uint32_t(formulaBytes));
  size_t at = stylesAt;
  for (const Sheet& s : wb.sheets) {
    if (!styled) break;
    if (s.cellStyles.empty()) {
      at += s.cells.size() * 2;  // already zero
      continue;
    }
    for (size_t i = 0; i < s.cells.size(); ++i, at += 2) put<uint16_t>(out, at, s.styleOf(i));
  }
  std::memcpy(out.data() + jsonAt, text.data(), text.size());
  // Formulas as records beside their texts: the page decodes only the ones it shows.
  size_t record = formulasAt;
  size_t textEnd = 0;
  for (size_t i = 0; i < wb.sheets.size(); ++i) {
    for (const Formula& f : wb.sheets[i].formulas) {
      if (f.kind == FormulaKind::DataTable) continue;
      std::memcpy(out.data() + formulaTextAt + textEnd, f.text.data(), f.text.size());
      textEnd += f.text.size();
      const uint32_t words[4] = {uint32_t(i), f.row, f.col, uint32_t(textEnd)};
      std::memcpy(out.data() + record, words, sizeof words);
      record += sizeof words;
    }
  }
  return out;
}

}  // namespace orvane::sheet
