// Tables of the .docx converter: rows, header rows, merged cells.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "word/docx_converter.h"
#include "word/docx_table_borders.h"
#include "word/docx_table_look.h"
#include "word/html_text.h"
#include "word/style_vocabulary.h"

namespace orvane::word::docx_html {

std::string Converter::cellContent(pugi::xml_node tc, const Story& outer) {
  std::string html;
  Story cell(html, outer.rels);
  blocks(tc, cell);
  finishStory(cell);
  return html;
}

namespace {

// The table's start tag, and its columns from the grid laid out at once (fixed layout) so
// that the page need not measure every cell of a long table: only where the grid is sound,
// that is where every column the cells use has a width of its own. Columns are shares of
// the table, so that a table wider than the page narrows as it would otherwise. A plain
// start tag where the grid cannot be trusted (the table is then measured from its cells).
std::string tableStartTag(const std::vector<double>& columns, int cellColumns) {
  if (columns.empty() || static_cast<std::size_t>(cellColumns) != columns.size()) return "<table>";
  double total = 0;
  for (const double width : columns) {
    if (width < 1) return "<table>";
    total += width;
  }
  if (total > 9999) return "<table>";
  char text[64];
  std::snprintf(text, sizeof text, "<table style=\"width:%.0fpt;table-layout:fixed\"><colgroup>",
                total);
  std::string out = text;
  for (const double width : columns) {
    // Thousandths of a percent, without trailing zeros.
    std::snprintf(text, sizeof text, "%.3f", width * 100 / total);
    std::string share = text;
    share.erase(share.find_last_not_of('0') + 1);
    if (share.back() == '.') share.pop_back();
    out += "<col style=\"width:" + share + "%\">";
  }
  return out + "</colgroup>";
}

}  // namespace

void Converter::table(pugi::xml_node tbl, Story& st) {
  DepthGuard guard(depth_);
  if (tooDeep()) return;
  finishParagraph(st, true);
  closeLists(st);

  // Rows, also those wrapped in content controls or custom XML.
  std::vector<pugi::xml_node> rows;
  auto collectRows = [&](auto&& self, pugi::xml_node parent, int depth) -> void {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
      const std::string_view name = n.name();
      if (name == "w:tr") {
        const pugi::xml_node trPr = n.child("w:trPr");
        if (!trPr.child("w:del")) rows.push_back(n);  // rows tracked as deleted are left out
      } else if ((name == "w:sdt" || name == "w:customXml") && depth < 8) {
        self(self, name == "w:sdt" ? n.child("w:sdtContent") : n, depth + 1);
      } else if (n.type() == pugi::node_element &&
                 !isOneOf(name,
                          {"w:tblPr", "w:tblGrid", "w:bookmarkStart", "w:bookmarkEnd", "w:proofErr",
                           "w:permStart", "w:permEnd", "w:sdtPr", "w:sdtEndPr", "w:customXmlPr",
                           "w:commentRangeStart", "w:commentRangeEnd", "w:tblPrEx"})) {
        note("Table holds something other than rows: " + std::string(name));
      }
    }
  };
  collectRows(collectRows, tbl, 0);

  struct Cell {
    pugi::xml_node tc;
    int column = 0;
    int span = 1;
    int rowSpan = 1;
    bool continuation = false;             // part of a vertical merge started above
    bool hMerge = false;                   // starts or continues an old-style horizontal merge
    std::vector<pugi::xml_node> absorbed;  // cells folded in by a horizontal merge
  };
  std::vector<std::vector<Cell>> grid(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    int column =
        parseInt(childVal(rows[r].child("w:trPr"), "w:gridBefore").value_or("0")).value_or(0);
    column = std::clamp(column, 0, 10000);
    auto collectCells = [&](auto&& self, pugi::xml_node parent, int depth) -> void {
      for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        const std::string_view name = n.name();
        if (name == "w:tc") {
          const pugi::xml_node tcPr = n.child("w:tcPr");
          Cell cell{n, column};
          cell.span =
              std::clamp(parseInt(childVal(tcPr, "w:gridSpan").value_or("1")).value_or(1), 1, 1000);
          column = std::min(column + cell.span, 1 << 24);  // no overflow on huge rows
          // The old horizontal merge: a continuing cell widens the cell that started the
          // merge; its content (normally empty) is kept there rather than lost.
          const pugi::xml_node hMerge = tcPr.child("w:hMerge");
          cell.hMerge = static_cast<bool>(hMerge);
          if (hMerge && attr(hMerge, "w:val") != "restart" && !grid[r].empty() &&
              grid[r].back().hMerge) {
            Cell& start = grid[r].back();
            start.span = std::min(start.span + cell.span, 1 << 24);
            start.absorbed.push_back(n);
            continue;
          }
          grid[r].push_back(cell);
        } else if ((name == "w:sdt" || name == "w:customXml") && depth < 8) {
          self(self, name == "w:sdt" ? n.child("w:sdtContent") : n, depth + 1);
        } else if (n.type() == pugi::node_element &&
                   !isOneOf(name,
                            {"w:trPr", "w:tblPrEx", "w:bookmarkStart", "w:bookmarkEnd",
                             "w:proofErr", "w:permStart", "w:permEnd", "w:sdtPr", "w:sdtEndPr",
                             "w:customXmlPr", "w:commentRangeStart", "w:commentRangeEnd"})) {
          note("Table row holds something other than cells: " + std::string(name));
        }
      }
    };
    collectCells(collectCells, rows[r], 0);
  }

  // Leading rows marked to repeat as header rows.
  std::size_t headerRows = 0;
  while (headerRows < rows.size() &&
         toggleOn(rows[headerRows].child("w:trPr").child("w:tblHeader"))) {
    ++headerRows;
  }

  // Vertical merges, within the head and within the body.
  auto resolveMerges = [&](std::size_t from, std::size_t to) {
    std::map<int, Cell*> open;  // column -> first cell of the merge running there
    for (std::size_t r = from; r < to; ++r) {
      std::map<int, Cell*> next;
      for (Cell& cell : grid[r]) {
        const pugi::xml_node vMerge = cell.tc.child("w:tcPr").child("w:vMerge");
        const std::string_view value = attr(vMerge, "w:val");
        const bool continues = vMerge && value != "restart";
        if (continues) {
          if (auto it = open.find(cell.column); it != open.end()) {
            cell.continuation = true;
            ++it->second->rowSpan;
            next[cell.column] = it->second;
            continue;
          }
        }
        if (vMerge) next[cell.column] = &cell;  // a merge starts here
      }
      open.swap(next);
    }
  };
  resolveMerges(0, headerRows);
  resolveMerges(headerRows, rows.size());

  // Column widths of the grid, in points.
  std::vector<double> columns;
  for (pugi::xml_node col = tbl.child("w:tblGrid").child("w:gridCol"); col && columns.size() < 1000;
       col = col.next_sibling("w:gridCol")) {
    columns.push_back(std::clamp(parseInt(attr(col, "w:w")).value_or(0), 0, 31680) / 20.0);
  }
  const TableStyleParts styleParts(tbl.child("w:tblPr"), styles_);
  const TableBorders borders(tbl, styles_, styleParts.anyBorders());
  int cellColumns = 0;  // as far as the cells reach
  for (const auto& row : grid) {
    for (const Cell& cell : row) cellColumns = std::max(cellColumns, cell.column + cell.span);
  }
  const int gridColumns = std::max(static_cast<int>(columns.size()), cellColumns);
  // A cell's width from the grid columns it spans, its alignment, shading and borders.
  auto cellStyle = [&](pugi::xml_node tcPr, std::size_t row, const Cell& cell) {
    const int column = cell.column, span = cell.span;
    std::string style;
    double width = 0;
    for (int c = column; c < column + span && c >= 0 && c < static_cast<int>(columns.size()); ++c) {
      width += columns[static_cast<std::size_t>(c)];
    }
    if (width >= 1) {
      char text[32];
      std::snprintf(text, sizeof text, "width:%.0fpt", width);
      style = text;
    }
    const std::string_view vAlign = attr(tcPr.child("w:vAlign"), "w:val");
    const char* vertical = vAlign == "center" ? "middle" : vAlign == "bottom" ? "bottom" : nullptr;
    if (vertical) style += std::string(style.empty() ? "" : ";") + "vertical-align:" + vertical;
    const CellPlace place{row,           row + static_cast<std::size_t>(cell.rowSpan),
                          rows.size(),   column,
                          column + span, gridColumns};
    const std::vector<StylePart> parts = styleParts.forCell(place);
    // The cell's own shading, else that of the last of the style's parts to give one.
    std::optional<std::uint32_t> fill =
        styles_.colorOf(tcPr.child("w:shd"), "w:fill", "w:themeFill");
    for (auto part = parts.rbegin(); !fill && part != parts.rend(); ++part) {
      fill = styles_.colorOf(part->tcPr.child("w:shd"), "w:fill", "w:themeFill");
    }
    if (fill) {
      char text[32];
      std::snprintf(text, sizeof text, "background-color:#%06x", static_cast<unsigned>(*fill));
      style += std::string(style.empty() ? "" : ";") + text;
    }
    const std::string edges = borders.cellStyle(tcPr, place, parts);
    if (!edges.empty()) style += std::string(style.empty() ? "" : ";") + edges;
    // The parts' run properties (a bold header row, white text on a dark band) reach the
    // cell's paragraphs by inheritance, under what their own styles say, as in Word.
    TextFormatting text;
    for (const StylePart& part : parts) styles_.applyRunProperties(part.rPr, text);
    text.backgroundColor.reset();  // run shading stays with the runs, not the whole cell
    if (const std::string runs = styleAttribute(text); !runs.empty()) {
      style += std::string(style.empty() ? "" : ";") + runs;
    }
    return style;
  };

  std::string& out = st.out;
  // Between the body rows of a table of the body itself a long table may be cut.
  std::vector<std::size_t> rowEnds;
  const bool cutRows = st.rowEnds && tbl.parent() == st.anchorParent;
  auto writeRows = [&](std::size_t from, std::size_t to, const char* cellTag) {
    for (std::size_t r = from; r < to; ++r) {
      if (cutRows && r > from && std::string_view(cellTag) == "td") rowEnds.push_back(out.size());
      out += "<tr>";
      for (const Cell& cell : grid[r]) {
        if (cell.continuation) continue;
        out += '<';
        out += cellTag;
        if (cell.span > 1) out += " colspan=\"" + std::to_string(cell.span) + "\"";
        if (cell.rowSpan > 1) out += " rowspan=\"" + std::to_string(cell.rowSpan) + "\"";
        if (const std::string style = cellStyle(cell.tc.child("w:tcPr"), r, cell); !style.empty()) {
          out += " style=\"";
          appendEscaped(out, style, true);
          out += '"';
        }
        out += '>';
        out += cellContent(cell.tc, st);
        for (const pugi::xml_node tc : cell.absorbed) out += cellContent(tc, st);
        out += "</";
        out += cellTag;
        out += '>';
      }
      out += "</tr>";
    }
  };
  const std::size_t tableStart = out.size();
  out += tableStartTag(columns, cellColumns);
  if (headerRows > 0) {
    out += "<thead>";
    writeRows(0, headerRows, "th");
    out += "</thead>";
    if (headerRows < rows.size()) {
      out += "<tbody>";
      writeRows(headerRows, rows.size(), "td");
      out += "</tbody>";
    }
  } else {
    writeRows(0, rows.size(), "td");
  }
  out += "</table>";
  std::size_t anchorLength = 0;
  if (st.blockIndex) {
    const std::string anchor = anchorAttribute(st, std::string_view(out).substr(tableStart));
    out.insert(tableStart + 6, anchor);
    anchorLength = anchor.size();
  }
  for (const std::size_t end : rowEnds) st.rowEnds->push_back(end + anchorLength);
  st.lastCloseTag = st.lastBlockEnd = std::string::npos;
}

}  // namespace orvane::word::docx_html
