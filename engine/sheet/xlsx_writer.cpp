/*
 * Writes a Workbook as an .xlsx zip package. It first cleans and checks the sheet names, then
 * builds the content types, the relationship parts and the workbook part, then one worksheet part
 * per sheet, the styles part and the shared-strings part. Each worksheet walks its cells in
 * row-major order. It advances separate sorted cursors over the formulas and the row formats at
 * the same pace, and adds every text cell to a single SharedStrings table that all sheets share.
 * Because of that sharing, the shared-strings part can only be produced after every sheet has been
 * written.
 */
#include "sheet/xlsx_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "containers/xml_text.h"
#include "containers/xml_tree.h"
#include "containers/zip_package.h"
#include "sheet/xlsx_styles_writer.h"
#include "text/text_codec.h"
#include "sheet/xml_tags.h"

namespace orvane::sheet {

namespace {

// Both limits count UTF-16 code units, not bytes.
constexpr size_t kMaxNameLength = 31;
constexpr size_t kMaxTextLength = 32767;
constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kPackageRelNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Writes four hex digits, so only code points up to 0xFFFF can be passed in. For example, 0x01
// becomes "_x0001_".
void appendHexEscape(std::string& out, uint32_t cp) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "_x";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
  out += '_';
}

}  // namespace

// ASCII bytes are handled one at a time. Other bytes are decoded as UTF-8 code points and copied
// through unchanged unless they need escaping. units counts UTF-16 code units, adding two for a
// code point above 0xFFFF, because the text limit is measured that way.
size_t appendCellText(std::string& out, std::string_view s) {
  size_t units = 0;
  for (size_t pos = 0; pos < s.size();) {
    char c = s[pos];
    if (static_cast<uint8_t>(c) < 0x80) {
      ++pos, ++units;
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '_':
          // pos has already moved past '_', so s[pos] is the character after it. A run such as
          // "_x0041_" becomes "_x005F_x0041_", so a reader decodes it back to the literal text
          // instead of to a character.
          if (pos + 5 < s.size() && s[pos] == 'x' && isHex(s[pos + 1]) && isHex(s[pos + 2]) &&
              isHex(s[pos + 3]) && isHex(s[pos + 4]) && s[pos + 5] == '_') {
            out += "_x005F_";
          } else {
            out += '_';
          }
          break;
        default:
          // These are control characters that XML 1.0 cannot carry, plus CR, which an XML parser
          // would turn into LF.
          if ((c < 0x20 && c != '\t' && c != '\n') || c == '\r') {
            appendHexEscape(out, static_cast<uint8_t>(c));
          } else {
            out += c;
          }
      }
      continue;
    }
    size_t start = pos;
    uint32_t cp = text::nextCodePoint(s, pos);
    units += cp >= 0x10000 ? 2 : 1;
    // U+FFFE and U+FFFF are not allowed in XML text, so they are written as escapes.
    if (cp == 0xFFFE || cp == 0xFFFF) {
      appendHexEscape(out, cp);
    } else if (cp == 0xFFFD && !(pos - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD")) {
      text::appendUtf8(out, 0xFFFD);  // ill-formed input
    } else {
      out.append(s.substr(start, pos - start));
    }
  }
  return units;
}

namespace {

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// A sheet name as a workbook can hold it: what XML cannot carry is dropped, and so are
// tab and line breaks, which the name's attribute would fold into spaces.
std::string sheetNameText(std::string_view name) {
  std::string out = xml::safeText(name);
  std::erase_if(out, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
  return out;
}

// Names are compared with case, because std::set uses the default ordering. The length is measured
// in UTF-16 units, so a name of 31 non-ASCII characters still passes. seen keeps views into the
// caller's strings, so those strings must not change while the set is in use.
void checkSheetName(std::string_view name, std::set<std::string_view>& seen) {
  if (name.empty()) throw SheetError("A sheet name cannot be empty");
  if (text::utf16Length(name) > kMaxNameLength)
    throw SheetError("Sheet name " + quoted(name) + " is longer than 31 characters");
  if (name.find_first_of("\\/?*[]") != std::string_view::npos)
    throw SheetError("Sheet name " + quoted(name) +
                     " contains a character that is not allowed: \\ / ? * [ ]");
  if (!seen.insert(name).second)
    throw SheetError("Sheet name " + quoted(name) + " is already present");
}

// Indexes of the cells in row-major order, one per position (the last one written wins).
std::vector<uint32_t> orderedCells(const std::vector<Cell>& cells) {
  auto before = [&](uint32_t a, uint32_t b) {
    return cells[a].row != cells[b].row ? cells[a].row < cells[b].row : cells[a].col < cells[b].col;
  };
  std::vector<uint32_t> order(cells.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  bool strictlyOrdered = true;
  for (size_t i = 1; i < order.size() && strictlyOrdered; ++i) strictlyOrdered = before(i - 1, i);
  if (strictlyOrdered) return order;
  std::stable_sort(order.begin(), order.end(), before);
  std::vector<uint32_t> unique;
  unique.reserve(order.size());
  for (uint32_t i : order) {
    if (!unique.empty() && cells[unique.back()].row == cells[i].row &&
        cells[unique.back()].col == cells[i].col) {
      unique.back() = i;
    } else {
      unique.push_back(i);
    }
  }
  return unique;
}

// Gives each distinct text one index, in the order texts are first seen. The keys are
// string_views, so the texts they point to must stay valid until xml() has run. count_ counts
// every reference, while uniqueCount is the number of distinct texts.
class SharedStrings {
 public:
  uint32_t indexOf(std::string_view text) {
    ++count_;
    auto [it, inserted] = index_.try_emplace(text, static_cast<uint32_t>(order_.size()));
    if (inserted) order_.push_back(text);
    return it->second;
  }
  std::string xml() const {
    std::string out;
    out.reserve(64 + order_.size() * 24);
    out += R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\n";
    out += "<sst xmlns=\"" + std::string(kMainNs) + "\" count=\"" + std::to_string(count_) +
           "\" uniqueCount=\"" + std::to_string(order_.size()) + "\">";
    for (auto text : order_) {
      // Text that starts or ends with whitespace needs xml:space="preserve", so that readers do
      // not trim it.
      bool edgeSpace = !text.empty() &&
                       (std::string_view(" \t\n\r").find(text.front()) != std::string_view::npos ||
                        std::string_view(" \t\n\r").find(text.back()) != std::string_view::npos);
      out += edgeSpace ? "<si><t xml:space=\"preserve\">" : "<si><t>";
      appendCellText(out, text);
      out += "</t></si>";
    }
    out += "</sst>";
    return out;
  }

 private:
  std::unordered_map<std::string_view, uint32_t> index_;
  std::vector<std::string_view> order_;
  uint64_t count_ = 0;
};

// Decimal digits without a temporary string: this runs once or twice per cell.
void appendUnsigned(std::string& out, uint64_t n) {
  // The largest uint64_t value has 20 decimal digits, so the buffer cannot overflow.
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, size_t(end - digits));
}

// The cells, the formulas and the row formats are each put in row-major order. A single pass then
// emits row elements, using the formula and row-format cursors to pick out the entries that match
// each cell's position.
std::string worksheetXml(const Workbook& wb, const Sheet& sheet, SharedStrings& shared) {
  const std::vector<uint32_t> order = orderedCells(sheet.cells);
  const auto& cells = sheet.cells;
  std::string out;
  out.reserve(256 + order.size() * 28);
  out += R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\n";
  out +=
      "<worksheet xmlns=\"" + std::string(kMainNs) + "\" xmlns:r=\"" + std::string(kRelNs) + "\">";
  if (order.empty()) {
    out += "<dimension ref=\"A1\"/>";
  } else {
    uint32_t firstCol = UINT32_MAX, lastCol = 0;
    for (const Cell& c : cells) {
      firstCol = std::min<uint32_t>(firstCol, c.col);
      lastCol = std::max<uint32_t>(lastCol, c.col);
    }
    out += "<dimension ref=\"" + cellName(cells[order.front()].row, firstCol) + ":" +
           cellName(cells[order.back()].row, lastCol) + "\"/>";
  }
  if (sheet.frozen && (sheet.frozen->rows || sheet.frozen->cols)) {
    const FrozenPane& p = *sheet.frozen;
    // If no top-left cell is given, the first unfrozen cell is used. For example, rows=1 and
    // cols=0 give ySplit=1, topLeftCell A2 and the pane bottomLeft.
    const CellRef topLeft = p.topLeft.value_or(CellRef{p.rows, p.cols});
    const char* pane = p.rows && p.cols ? "bottomRight" : p.rows ? "bottomLeft" : "topRight";
    out += "<sheetViews><sheetView workbookViewId=\"0\"><pane";
    if (p.cols) out += " xSplit=\"" + std::to_string(p.cols) + "\"";
    if (p.rows) out += " ySplit=\"" + std::to_string(p.rows) + "\"";
    out += " topLeftCell=\"" + cellName(topLeft.row, topLeft.col) + "\" activePane=\"" + pane +
           "\" state=\"frozen\"/><selection pane=\"" + pane + "\"/></sheetView></sheetViews>";
  } else {
    out += "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
  }
  {
    std::string defaults;
    if (sheet.defaultColumnWidth > 0) {
      defaults += " defaultColWidth=\"";
      text::appendNumberText(defaults, sheet.defaultColumnWidth);
      defaults += "\"";
    }
    // The default row height is always written, falling back to 15, while the default column width
    // is written only when it is set.
    defaults += " defaultRowHeight=\"";
    text::appendNumberText(defaults, sheet.defaultRowHeight > 0 ? sheet.defaultRowHeight : 15);
    defaults += "\"";
    out += "<sheetFormatPr" + defaults + "/>";
  }
  if (!sheet.columns.empty()) {
    out += "<cols>";
    for (const ColumnInfo& c : sheet.columns) {
      // Ranges that are reversed or run past the last column are skipped. The min and max
      // attributes are 1-based.
      if (c.first > c.last || c.last >= kMaxCols) continue;
      out += "<col min=\"" + std::to_string(c.first + 1) + "\" max=\"" +
             std::to_string(c.last + 1) + "\"";
      out += " width=\"";
      text::appendNumberText(out, c.width > 0
                                ? c.width
                                : (sheet.defaultColumnWidth > 0 ? sheet.defaultColumnWidth : 8.43));
      out += "\"";
      if (c.customWidth) out += " customWidth=\"1\"";
      if (c.hidden) out += " hidden=\"1\"";
      if (c.style) out += " style=\"" + std::to_string(c.style) + "\"";
      out += "/>";
    }
    out += "</cols>";
  }
  // Formulas and row formats by position, met in row order with the cells.
  std::vector<const Formula*> formulas;
  for (const Formula& f : sheet.formulas) formulas.push_back(&f);
  std::stable_sort(formulas.begin(), formulas.end(), [](const Formula* a, const Formula* b) {
    return a->row != b->row ? a->row < b->row : a->col < b->col;
  });
  std::vector<const RowInfo*> rowInfos;
  for (const RowInfo& r : sheet.rows) rowInfos.push_back(&r);
  std::stable_sort(rowInfos.begin(), rowInfos.end(),
                   [](const RowInfo* a, const RowInfo* b) { return a->row < b->row; });
  size_t nextFormula = 0, nextRowInfo = 0;
  // Returns the opening tag without its closing bracket, so the caller can end it with "/>" for a
  // row that holds only a format, or with ">" for a row that holds cells. Row numbers are written
  // 1-based.
  auto rowOpen = [&](uint32_t row, const RowInfo* info) {
    std::string tag = "<row r=\"" + std::to_string(row + 1) + "\"";
    if (info) {
      if (info->style) tag += " s=\"" + std::to_string(*info->style) + "\" customFormat=\"1\"";
      if (info->height > 0) {
        tag += " ht=\"";
        text::appendNumberText(tag, info->height);
        tag += "\"";
        if (info->customHeight) tag += " customHeight=\"1\"";
      }
      if (info->hidden) tag += " hidden=\"1\"";
    }
    return tag;
  };
  // Rows that hold only a format, up to (not including) `row`.
  auto formattedRowsBefore = [&](uint64_t row) {
    for (; nextRowInfo < rowInfos.size() && rowInfos[nextRowInfo]->row < row; ++nextRowInfo) {
      if (rowInfos[nextRowInfo]->row >= kMaxRows) continue;
      out += rowOpen(rowInfos[nextRowInfo]->row, rowInfos[nextRowInfo]) + "/>";
    }
  };
  std::vector<std::string> columns;  // column letters, made once per column index
  // Column letters are built once for every index up to col and then reused for each later cell in
  // that column.
  auto column = [&](uint16_t col) -> const std::string& {
    if (col >= columns.size()) {
      for (size_t i = columns.size(); i <= col; ++i) columns.push_back(columnName(uint32_t(i)));
    }
    return columns[col];
  };
  out += "<sheetData>";
  std::string rowNumber;
  for (size_t k = 0; k < order.size(); ++k) {
    const Cell& c = cells[order[k]];
    // At the first cell of a new row, the previous row is closed and any format-only rows before
    // this one are written. The row format is then used only if the next one is for exactly this
    // row.
    if (k == 0 || cells[order[k - 1]].row != c.row) {
      if (k != 0) out += "</row>";
      formattedRowsBefore(c.row);
      const RowInfo* info = nextRowInfo < rowInfos.size() && rowInfos[nextRowInfo]->row == c.row
                                ? rowInfos[nextRowInfo++]
                                : nullptr;
      rowNumber = std::to_string(c.row + 1);
      out += rowOpen(c.row, info) + ">";
    }
    out += "<c r=\"";
    out += column(c.col);
    out += rowNumber;
    out += '"';
    // Style 0 is the default, so it is not written. An index past the xf entries that stylesXml
    // writes (at least one) is also dropped, so the reader falls back to the default style.
    if (const uint16_t style = sheet.styleOf(order[k]);
        style != 0 && style < std::max<size_t>(wb.styles.size(), 1)) {
      out += " s=\"";
      appendUnsigned(out, style);
      out += '"';
    }
    // The formula cursor moves past positions that come before this cell. A formula at a position
    // with no cell is therefore never written, and a formula with empty text is ignored.
    while (nextFormula < formulas.size() &&
           (formulas[nextFormula]->row < c.row ||
            (formulas[nextFormula]->row == c.row && formulas[nextFormula]->col < c.col)))
      ++nextFormula;
    const Formula* formula = nextFormula < formulas.size() && formulas[nextFormula]->row == c.row &&
                                     formulas[nextFormula]->col == c.col &&
                                     !formulas[nextFormula]->text.empty()
                                 ? formulas[nextFormula]
                                 : nullptr;
    std::string f;
    if (formula) {
      f = "<f";
      if (formula->kind == FormulaKind::Array && formula->ref)
        f += " t=\"array\" ref=\"" + cellName(formula->ref->firstRow, formula->ref->firstCol) +
             ":" + cellName(formula->ref->lastRow, formula->ref->lastCol) + "\"";
      f += ">";
      appendEscaped(f, formula->text);
      f += "</f>";
    }
    std::string_view text;
    bool isText = false;
    switch (c.kind) {
      case CellKind::Number:
        // Only finite numbers are written as numeric values. Infinity and NaN fall through and are
        // written as text.
        if (std::isfinite(c.number)) {
          out += '>';
          out += f;
          out += "<v>";
          orvane::text::appendNumberText(out, c.number);
          out += "</v></c>";
          continue;
        }
        text = orvane::text::nonFiniteText(c.number);
        isText = true;
        break;
      case CellKind::Text:
        text = wb.text(c);
        isText = true;
        break;
      case CellKind::Boolean:
        out += " t=\"b\">" + f + (c.flag ? "<v>1</v></c>" : "<v>0</v></c>");
        continue;
      case CellKind::Error:
        out += " t=\"e\">" + f + "<v>";
        out += errorText(static_cast<ErrorCode>(c.flag));
        out += "</v></c>";
        continue;
      case CellKind::Blank:
        // A blank cell is written only as an empty c element, unless it carries a formula.
        out += formula ? ">" + f + "</c>" : "/>";
        continue;
    }
    if (isText) {
      // A UTF-8 string never has more UTF-16 units than bytes, so the cheap size test comes first
      // and the code units are counted only for long texts.
      if (text.size() > kMaxTextLength && orvane::text::utf16Length(text) > kMaxTextLength) {
        throw SheetError("The text in cell " + cellName(c.row, c.col) + " of sheet " +
                         quoted(sheet.name) + " is longer than 32767 characters");
      }
      if (formula) {
        // A formula's text result is kept in the cell itself.
        out += " t=\"str\">" + f + "<v>";
        appendCellText(out, text);
        out += "</v></c>";
        continue;
      }
      out += " t=\"s\"><v>";
      // The shared-strings index is global across all sheets, because every sheet is given the
      // same table.
      appendUnsigned(out, shared.indexOf(text));
      out += "</v></c>";
    }
  }
  if (!order.empty()) out += "</row>";
  // Passing kMaxRows + 1 writes every remaining format-only row below the last cell. Any row
  // format past the limit is skipped.
  formattedRowsBefore(uint64_t(kMaxRows) + 1);
  out += "</sheetData>";
  if (!sheet.merges.empty()) {
    out += "<mergeCells count=\"" + std::to_string(sheet.merges.size()) + "\">";
    for (const Range& m : sheet.merges)
      out += "<mergeCell ref=\"" + cellName(m.firstRow, m.firstCol) + ":" +
             cellName(m.lastRow, m.lastCol) + "\"/>";
    out += "</mergeCells>";
  }
  out += "</worksheet>";
  return out;
}

}  // namespace

std::vector<uint8_t> writeXlsx(const Workbook& wb) {
  if (wb.sheets.empty()) throw SheetError("A workbook needs at least one sheet");
  std::vector<std::string> names;
  // Names are cleaned before they are checked, so a name made only of dropped characters is caught
  // as empty.
  for (const Sheet& s : wb.sheets) names.push_back(sheetNameText(s.name));
  // seen holds views into names, which is left unchanged after this point.
  std::set<std::string_view> seen;
  for (const std::string& name : names) checkSheetName(name, seen);

  const size_t n = wb.sheets.size();
  std::string types =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      "\n"
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)";
  for (size_t i = 1; i <= n; ++i) {
    types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) +
             ".xml\" "
             "ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  }
  types +=
      R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
      R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
      "</Types>";

  std::string rootRels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                         "\n"
                         "<Relationships xmlns=\"" +
                         std::string(kPackageRelNs) +
                         "\">"
                         "<Relationship Id=\"rId1\" Type=\"" +
                         std::string(kRelNs) +
                         "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

  std::string workbook = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                         "\n"
                         "<workbook xmlns=\"" +
                         std::string(kMainNs) + "\" xmlns:r=\"" + std::string(kRelNs) + "\">" +
                         std::string(wb.date1904 ? "<workbookPr date1904=\"1\"/>" : "") +
                         "<bookViews><workbookView/></bookViews><sheets>";
  std::string workbookRels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                             "\n"
                             "<Relationships xmlns=\"" +
                             std::string(kPackageRelNs) + "\">";
  // Sheet i gets sheetId i and relationship rId i. This leaves rId n+1 for styles and rId n+2 for
  // shared strings.
  for (size_t i = 1; i <= n; ++i) {
    std::string id = std::to_string(i);
    workbook += "<sheet name=\"";
    workbook += xml::escape(names[i - 1]);
    workbook += "\" sheetId=\"" + id + "\" r:id=\"rId" + id + "\"/>";
    workbookRels += "<Relationship Id=\"rId" + id + "\" Type=\"" + std::string(kRelNs) +
                    "/worksheet\" Target=\"worksheets/sheet" + id + ".xml\"/>";
  }
  workbook += "</sheets>";
  if (!wb.definedNames.empty()) {
    workbook += "<definedNames>";
    for (const DefinedName& d : wb.definedNames) {
      workbook += "<definedName name=\"";
      appendEscaped(workbook, d.name);
      workbook += "\"";
      // A local sheet index that is out of range is left out, so the name is written as global to
      // the workbook.
      if (d.localSheet && *d.localSheet < n)
        workbook += " localSheetId=\"" + std::to_string(*d.localSheet) + "\"";
      if (d.hidden) workbook += " hidden=\"1\"";
      workbook += ">";
      appendEscaped(workbook, d.formula);
      workbook += "</definedName>";
    }
    workbook += "</definedNames>";
  }
  if (wb.recalculateOnLoad) workbook += "<calcPr fullCalcOnLoad=\"1\"/>";
  workbook += "</workbook>";
  workbookRels += "<Relationship Id=\"rId" + std::to_string(n + 1) + "\" Type=\"" +
                  std::string(kRelNs) + "/styles\" Target=\"styles.xml\"/>";
  workbookRels += "<Relationship Id=\"rId" + std::to_string(n + 2) + "\" Type=\"" +
                  std::string(kRelNs) + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  workbookRels += "</Relationships>";

  const std::string styles = stylesXml(wb);

  zip::Package package;
  package.put("[Content_Types].xml", types);
  package.put("_rels/.rels", rootRels);
  package.put("xl/workbook.xml", workbook);
  package.put("xl/_rels/workbook.xml.rels", workbookRels);
  // The worksheets have to be generated before shared.xml(), because generating them is what fills
  // the table.
  SharedStrings shared;
  for (size_t i = 1; i <= n; ++i) {
    package.put("xl/worksheets/sheet" + std::to_string(i) + ".xml",
                worksheetXml(wb, wb.sheets[i - 1], shared));
  }
  package.put("xl/styles.xml", styles);
  package.put("xl/sharedStrings.xml", shared.xml());
  // The fastest level: deflating the sheets is most of the time a save as .xlsx takes, and
  // the package still comes out well under the size of the .xls it came from.
  return package.generateKeepingLoaded(zip::Method::Deflate, 1);
}

}  // namespace orvane::sheet
