/*
 * Reads an .xlsx package into a Workbook. readXlsx finds the workbook part through the package
 * relationships and reads its sheet list and date system. It then parses shared strings, theme and
 * styles before any worksheet, so that cells can refer to them by index. parseWorksheet walks each
 * worksheet part once with an XmlScanner state machine, collecting rows, columns, panes, merges,
 * formulas and cell values into a Sheet. The shared-string count, taken before worksheets add
 * their own texts, bounds the indexes an "s" cell may use.
 */
#include "sheet/xlsx_reader.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sheet/formula_move.h"
#include "sheet/package_parts.h"
#include "sheet/xlsx_styles.h"
#include "sheet/xml_scanner.h"
#include "text/text_codec.h"

namespace orvane::sheet {

namespace {

using Token = XmlScanner::Token;

// Parses an unsigned decimal of one to ten digits. `ok` turns false for empty text, a non-digit,
// more than ten digits or a value above UINT32_MAX, and the returned number means nothing then.
// The 64-bit accumulator holds any ten-digit value, so "4294967296" is caught by the final check
// instead of wrapping.
uint32_t parseIndex(std::string_view text, bool& ok) {
  uint64_t n = 0;
  ok = !text.empty() && text.size() <= 10;
  for (char c : text) {
    if (c < '0' || c > '9') {
      ok = false;
      break;
    }
    n = n * 10 + uint64_t(c - '0');
  }
  ok = ok && n <= UINT32_MAX;
  return static_cast<uint32_t>(n);
}

// Days from 1970-01-01 to a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Moving January and February into the previous year makes the counted year start in March, so
  // the leap day falls at its end. Worked: 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306,
  // doe 135080, and 4*146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// An ISO 8601 date ("2024-03-01" or "2024-03-01T12:00:00") as a serial day number.
std::optional<double> isoDateToSerial(std::string_view s, bool date1904) {
  // Reads n digits starting at `at`, failing when the text is too short or holds a non-digit
  // there.
  auto digits = [&](size_t at, size_t n) -> std::optional<unsigned> {
    if (at + n > s.size()) return std::nullopt;
    unsigned v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      v = v * 10 + unsigned(s[i] - '0');
    }
    return v;
  };
  auto y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2);
  // The digit checks run first, so s[4] and s[7] are only read once the text is known to hold at
  // least ten characters; month must be 1 to 12 and day 1 to 31.
  if (!y || !mo || !d || s[4] != '-' || s[7] != '-' || *mo < 1 || *mo > 12 || *d < 1 || *d > 31)
    return std::nullopt;
  double fraction = 0;
  // A time needs at least HH and MM after a 'T' or space. Seconds, possibly fractional, are read
  // only when a ':' follows the minutes, and seconds that fail to parse count as zero. Example:
  // "2024-03-01T12:00:00" gives fraction 0.5.
  if (s.size() >= 16 && (s[10] == 'T' || s[10] == ' ')) {
    auto h = digits(11, 2), mi = digits(14, 2);
    if (!h || !mi) return std::nullopt;
    double sec = 0;
    if (s.size() >= 19 && s[16] == ':') {
      size_t end = 17;
      while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '.'))
        ++end;
      sec = text::parseNumber(s.substr(17, end - 17)).value_or(0);
    }
    fraction = (*h * 3600.0 + *mi * 60.0 + sec) / 86400.0;
  }
  int64_t days = daysFromCivil(*y, *mo, *d);
  double serial;
  if (date1904) {
    // In the 1904 system, 1904-01-01 is serial 0.
    serial = double(days - daysFromCivil(1904, 1, 1));
  } else {
    // 1900-01-01 is 2 days after 1899-12-30, and the shift below brings it to serial 1. 1900-02-28
    // becomes 59, while 1900-03-01 stays at 61, leaving serial 60 for the 29 February that the
    // system counts.
    serial = double(days - daysFromCivil(1899, 12, 30));
    if (serial < 61) serial -= 1;  // the 1900 system counts a 29 February 1900
  }
  return serial + fraction;
}

// The large parts are scanned where they were inflated; a copy into a string would cost
// as much as a tenth of the read.
std::string_view asText(const std::vector<uint8_t>& bytes) {
  // The view borrows the vector's bytes, so the vector must outlive the view and every string_view
  // later taken from it.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A sheet as listed in the workbook part: its name and the relationship id that leads to its part.
struct WorkbookEntry {
  std::string name;
  std::string relId;
};

}  // namespace

// Text without "_x" is left untouched, saving the copy. An escape is exactly seven characters: an
// underscore, 'x', four hex digits of either case and an underscore, so "_x0041_" becomes "A". A
// candidate with a non-hex digit is copied character by character as it stands.
void decodeOoxmlEscapes(std::string& text) {
  if (text.find("_x") == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
      uint32_t cp = 0;
      bool ok = true;
      for (size_t k = i + 2; k < i + 6; ++k) {
        char c = text[k];
        uint32_t v = c >= '0' && c <= '9'   ? uint32_t(c - '0')
                     : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                     : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                            : 16;
        if (v == 16) {
          ok = false;
          break;
        }
        cp = cp * 16 + v;
      }
      if (ok) {
        // The code point is written as UTF-8, and the loop skips the six characters after the
        // leading underscore.
        text::appendUtf8(out, cp);
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  text = std::move(out);
}

void parseSharedStrings(std::string_view xml, Workbook& workbook) {
  XmlScanner scan(xml);
  std::string current;
  bool inItem = false, inText = false;
  int phonetic = 0;
  for (Token t; (t = scan.next()) != Token::Eof;) {
    if (t == Token::Start) {
      auto n = scan.name();
      if (n == "si") {
        inItem = true;
        current.clear();
        phonetic = 0;
      } else if (n == "rPh" && inItem) {
        ++phonetic;
      } else if (n == "t" && inItem) {
        // A <t> inside a phonetic run contributes no text.
        inText = phonetic == 0;
      }
    } else if (t == Token::Text) {
      if (inText) scan.appendText(current);
    } else if (t == Token::End) {
      auto n = scan.name();
      if (n == "t") {
        inText = false;
      } else if (n == "rPh") {
        // Clamped at zero, so an unmatched </rPh> cannot leave later <t> runs treated as phonetic.
        phonetic = std::max(0, phonetic - 1);
      } else if (n == "si" && inItem) {
        // Escapes are decoded only once the whole item is assembled, so an escape split across two
        // runs still decodes.
        decodeOoxmlEscapes(current);
        workbook.strings.push_back(current);
        inItem = false;
      }
    }
  }
}

namespace {

// The state of one <f> element while its cell is read.
struct FormulaElement {
  bool present = false;
  std::string_view type;  // "shared", "array", "dataTable" or "normal"
  // The range from the ref attribute, when it parses.
  std::optional<Range> ref;
  // Set only when the si attribute is a valid index.
  std::optional<uint32_t> sharedIndex;
  // Raw formula text gathered from the element's text tokens.
  std::string text;
};

// The master formula of one shared index, kept with its cell so that later cells of the group can
// have the text moved by their distance from it.
struct SharedMaster {
  uint32_t row;
  uint32_t col;
  std::string text;
};

// An attribute as a number; nullopt when it is absent or does not parse.
std::optional<double> numberAttribute(const XmlScanner& scan, std::string_view name) {
  auto v = scan.rawAttribute(name);
  return v ? text::parseNumber(*v) : std::nullopt;
}

// True only for "1" or "true"; an absent attribute and any other text count as false.
bool flagAttribute(const XmlScanner& scan, std::string_view name) {
  auto v = scan.rawAttribute(name);
  return v && (*v == "1" || *v == "true");
}

// A style index; an absent, malformed or above-UINT16_MAX value gives style 0.
uint16_t styleIndex(std::optional<std::string_view> v) {
  if (!v) return 0;
  bool ok;
  uint32_t index = parseIndex(*v, ok);
  return ok && index <= UINT16_MAX ? uint16_t(index) : 0;
}

// Turns a 1-based <col min max> span into 0-based first and last columns, clipping max to
// kMaxCols. Spans with min below 1, max below min or min past the grid are dropped, and the
// negated comparisons also drop NaN. Example: min=2 max=5 gives first 1, last 4. A width outside 0
// to 255 is stored as 0.
void readColumn(const XmlScanner& scan, Sheet& sheet) {
  auto min = numberAttribute(scan, "min"), max = numberAttribute(scan, "max");
  if (!min || !max || !(*min >= 1) || !(*max >= *min) || *min > kMaxCols) return;
  ColumnInfo col;
  col.first = uint32_t(*min) - 1;
  col.last = uint32_t(std::min<double>(*max, kMaxCols)) - 1;
  auto width = numberAttribute(scan, "width");
  col.width = width && *width >= 0 && *width <= 255 ? *width : 0;
  col.customWidth = flagAttribute(scan, "customWidth");
  col.hidden = flagAttribute(scan, "hidden");
  if (auto s = scan.rawAttribute("style")) {
    bool ok;
    uint32_t index = parseIndex(*s, ok);
    col.style = ok && index <= UINT16_MAX ? uint16_t(index) : 0;
  }
  sheet.columns.push_back(col);
}

// A <row>'s attributes: r, ht, customHeight, hidden, customFormat, s.
constexpr std::string_view kRowAttributes[] = {"r",      "ht",           "customHeight",
                                               "hidden", "customFormat", "s"};
using RowAttributes = std::optional<std::string_view>[std::size(kRowAttributes)];

bool isTrue(std::optional<std::string_view> v) { return v && (*v == "1" || *v == "true"); }

// The slots follow kRowAttributes: a[1] ht, a[2] customHeight, a[3] hidden, a[4] customFormat,
// a[5] s. The row's s applies only when customFormat is set. Example: with defaultRowHeight 15, a
// row with ht="15" and no flags is dropped, while ht="20" is kept.
void readRow(const RowAttributes& a, uint32_t row, Sheet& sheet) {
  RowInfo info;
  info.row = row;
  auto height = a[1] ? text::parseNumber(*a[1]) : std::nullopt;
  if (height && *height >= 0 && *height <= 409.5) info.height = *height;
  info.customHeight = isTrue(a[2]);
  info.hidden = isTrue(a[3]);
  if (isTrue(a[4])) info.style = styleIndex(a[5]);
  // Rows written only for their cells, at the sheet's default height, are not kept.
  const bool defaultHeight =
      info.height == 0 || (sheet.defaultRowHeight > 0 && info.height == sheet.defaultRowHeight);
  if (info.customHeight || info.hidden || info.style || !defaultHeight) sheet.rows.push_back(info);
}

// Only frozen panes are read. Split counts outside the range from 1 to below the grid's size are
// ignored, and a pane that freezes neither rows nor columns is not stored.
void readPane(const XmlScanner& scan, Sheet& sheet) {
  auto state = scan.rawAttribute("state");
  if (!state || (*state != "frozen" && *state != "frozenSplit")) return;
  FrozenPane pane;
  auto x = numberAttribute(scan, "xSplit"), y = numberAttribute(scan, "ySplit");
  if (x && *x >= 1 && *x < kMaxCols) pane.cols = uint32_t(*x);
  if (y && *y >= 1 && *y < kMaxRows) pane.rows = uint32_t(*y);
  if (auto top = scan.rawAttribute("topLeftCell")) pane.topLeft = parseCellRef(*top);
  if (pane.rows > 0 || pane.cols > 0) sheet.frozen = pane;
}

}  // namespace

// Walks the part once, with flags recording which element the scanner is in. A cell's attributes
// are read at its <c>, and its value, formula and inline text accumulate from text tokens;
// finishCell converts the cell at </c>. The row and column counters let rows and cells without an
// r attribute follow their predecessors.
void parseWorksheet(std::string_view xml, uint32_t sharedCount, Workbook& workbook, Sheet& sheet) {
  XmlScanner scan(xml);
  bool inSheetData = false, inCell = false, inValue = false, inInline = false, inText = false;
  bool inFormula = false, inSheetView = false;
  int phonetic = 0;
  int64_t row = -1, col = -1;
  std::string_view type;  // points into xml, which outlives the scan
  std::string value, inlineText;
  bool hasValue = false, outside = false;
  uint16_t style = 0;
  FormulaElement formula;
  std::map<uint32_t, SharedMaster> sharedMasters;

  // A shared cell with text, or the first one seen for its index, becomes the master and replaces
  // any earlier master of that index. A cell without text gets the master's text moved by its
  // distance from the master: a master at row 1 col 1 and a child at row 3 col 1 move by (2, 0).
  // Children drop their ref, and data tables keep no text. A shared type without a valid si takes
  // the last branch and keeps only its own text.
  auto addFormula = [&](uint32_t r, uint16_t c) {
    if (!formula.present) return;
    Formula f;
    f.row = r;
    f.col = c;
    f.ref = formula.ref;
    if (formula.type == "shared" && formula.sharedIndex) {
      f.sharedIndex = *formula.sharedIndex;
      auto master = sharedMasters.find(f.sharedIndex);
      if (!formula.text.empty() || master == sharedMasters.end()) {
        f.kind = FormulaKind::SharedMaster;
        f.text = formula.text;
        sharedMasters[f.sharedIndex] = SharedMaster{r, c, formula.text};
      } else {
        f.kind = FormulaKind::SharedChild;
        f.ref.reset();
        f.text = moveFormula(master->second.text, int64_t(r) - master->second.row,
                             int64_t(c) - master->second.col);
      }
    } else if (formula.type == "array") {
      f.kind = FormulaKind::Array;
      f.text = formula.text;
    } else if (formula.type == "dataTable") {
      f.kind = FormulaKind::DataTable;
    } else {
      f.text = formula.text;
    }
    // Escapes are decoded after moving, so a child's text is built from the master's raw text.
    decodeOoxmlEscapes(f.text);
    sheet.formulas.push_back(std::move(f));
  };

  // A cell whose reference lies past the grid, or whose counters are out of range, adds nothing,
  // not even its formula. These checks run before the narrowing casts.
  auto finishCell = [&] {
    if (outside || row < 0 || row >= int64_t(kMaxRows) || col < 0 || col >= int64_t(kMaxCols))
      return;
    auto r = static_cast<uint32_t>(row);
    auto c = static_cast<uint16_t>(col);
    auto add = [&](const Cell& cell) { sheet.appendCell(cell, style); };
    addFormula(r, c);
    // An inline string is taken whether or not a <v> was seen. Its text is added to the workbook's
    // strings, and the cell refers to it by index.
    if (type == "inlineStr") {
      decodeOoxmlEscapes(inlineText);
      add(Cell::makeText(r, c, workbook.addString(inlineText)));
      return;
    }
    if (!hasValue) {
      // A blank kept for its format; a formula without a value shows as blank too.
      if (style != 0 || formula.present) add(Cell::makeBlank(r, c));
      return;
    }
    if (type == "s") {
      bool ok;
      uint32_t index = parseIndex(value, ok);
      // Only indexes below sharedCount are accepted, so an index cannot land on a string that
      // inline or str cells appended later; a bad index drops the cell.
      if (ok && index < sharedCount) add(Cell::makeText(r, c, index));
    } else if (type == "str") {
      decodeOoxmlEscapes(value);
      add(Cell::makeText(r, c, workbook.addString(value)));
    } else if (type == "b") {
      add(Cell::makeBoolean(r, c, value == "1" || value == "true"));
    } else if (type == "e") {
      add(Cell::makeError(r, c, errorFromText(value)));
    } else if (type == "d") {
      // A date cell is stored as a serial number in the workbook's date system; an unreadable date
      // drops the cell.
      if (auto serial = isoDateToSerial(value, workbook.date1904)) {
        add(Cell::makeNumber(r, c, *serial));
      }
    } else if (auto number = text::parseNumber(value)) {
      add(Cell::makeNumber(r, c, *number));
    }
  };

  for (Token t; (t = scan.next()) != Token::Eof;) {
    if (t == Token::Start) {
      auto n = scan.name();
      // Inside a <c>, only the cell's own child elements are looked at.
      if (inCell) {
        if (n == "v") {
          inValue = true;
        } else if (n == "f") {
          inFormula = true;
          formula.present = true;
          formula.type = scan.rawAttribute("t").value_or("normal");
          auto ref = scan.rawAttribute("ref");
          formula.ref = ref ? parseRangeRef(*ref) : std::nullopt;
          if (auto si = scan.rawAttribute("si")) {
            bool ok;
            uint32_t index = parseIndex(*si, ok);
            if (ok) formula.sharedIndex = index;
          }
        } else if (n == "is") {
          inInline = true;
        } else if (n == "rPh" && inInline) {
          ++phonetic;
        } else if (n == "t" && inInline) {
          inText = phonetic == 0;
        }
      } else if (n == "c" && inSheetData) {
        inCell = true;
        hasValue = false;
        value.clear();
        inlineText.clear();
        phonetic = 0;
        // The formula state is reset only when the previous cell used it.
        if (formula.present) formula = FormulaElement{};
        // One pass over the cell's attributes: r, t, s.
        static constexpr std::string_view kNames[] = {"r", "t", "s"};
        std::optional<std::string_view> attrs[3];
        scan.rawAttributes(kNames, attrs);
        // type keeps a view into xml, valid as long as xml is.
        type = attrs[1].value_or(std::string_view());
        style = styleIndex(attrs[2]);
        auto ref = attrs[0];
        auto parsed = ref ? parseCellRef(*ref) : std::nullopt;
        if (parsed) {
          row = parsed->row;
          col = parsed->col;
        } else {
          ++col;  // cells without a reference follow the previous one
          if (row < 0) row = 0;
        }
        outside = ref && !parsed;  // a reference past the grid names no cell of ours
      } else if (n == "row" && inSheetData) {
        RowAttributes attrs;
        scan.rawAttributes(kRowAttributes, attrs);
        auto r = attrs[0];
        bool ok = false;
        uint32_t number = r ? parseIndex(*r, ok) : 0;
        // A row without a valid r, or with r="0", takes the number after the previous row. col is
        // reset to -1 so that the row's first unreferenced cell gets column 0.
        row = ok && number > 0 ? int64_t(number) - 1 : row + 1;
        col = -1;
        if (row >= 0 && row < int64_t(kMaxRows)) readRow(attrs, uint32_t(row), sheet);
      } else if (n == "sheetData") {
        inSheetData = true;
      } else if (n == "dimension" && !inSheetData) {
        if (auto ref = scan.rawAttribute("ref")) sheet.recordedRange = parseRangeRef(*ref);
      } else if (n == "sheetView") {
        // Only the first view counts: the one a spreadsheet opens with.
        inSheetView = !sheet.frozen;
      } else if (n == "pane" && inSheetView) {
        // Views are read until one has supplied a frozen pane; panes in later views are then
        // skipped.
        readPane(scan, sheet);
      } else if (n == "sheetFormatPr") {
        auto height = numberAttribute(scan, "defaultRowHeight");
        // A height that is not positive or is above 409.5 leaves the default unset.
        if (height && *height > 0 && *height <= 409.5) sheet.defaultRowHeight = *height;
        auto width = numberAttribute(scan, "defaultColWidth");
        auto base = numberAttribute(scan, "baseColWidth");
        // An explicit defaultColWidth wins over baseColWidth.
        if (width && *width > 0 && *width <= 255) {
          sheet.defaultColumnWidth = *width;
        } else if (base && *base > 0 && *base <= 255) {
          // A base width in digits, plus the margins a column adds around its text.
          sheet.defaultColumnWidth = *base + 8.0 / 7;
        }
      } else if (n == "col") {
        // The column list is capped at kMaxCols entries, however many <col> elements a damaged
        // part holds.
        if (sheet.columns.size() < kMaxCols) readColumn(scan, sheet);
      } else if (n == "mergeCell") {
        if (auto ref = scan.rawAttribute("ref")) {
          auto range = parseRangeRef(*ref);
          // Single-cell merges are dropped.
          if (range && range->area() > 1) sheet.merges.push_back(*range);
        }
      }
    } else if (t == Token::Text) {
      // Text goes to whichever of value, formula or inline text is open, checked in that order.
      if (inValue) {
        scan.appendText(value);
        hasValue = true;
      } else if (inFormula) {
        scan.appendText(formula.text);
      } else if (inText) {
        scan.appendText(inlineText);
      }
    } else if (t == Token::End) {
      auto n = scan.name();
      // Outside a cell, only the ends of sheetData and sheetView change any state.
      if (!inCell) {
        if (n == "sheetData") inSheetData = false;
        if (n == "sheetView") inSheetView = false;
        continue;
      }
      if (n == "v") {
        inValue = false;
        hasValue = true;  // <v></v> is an empty value, as for an empty string result
      } else if (n == "f") {
        inFormula = false;
      } else if (n == "t") {
        inText = false;
      } else if (n == "rPh") {
        phonetic = std::max(0, phonetic - 1);
      } else if (n == "is") {
        inInline = false;
      } else if (n == "c") {
        // The cell is converted before its flags are cleared; a <c> that never closes is never
        // converted.
        finishCell();
        inCell = inValue = inInline = inText = inFormula = false;
      }
    }
  }
}

// Reads the workbook part for its sheet list and date system, then the parts it relates to, with
// shared strings, theme and styles read before every worksheet. Throws SheetError when there is no
// workbook part, when that part is binary or holds no <workbook>, when two sheets share a part,
// and when no worksheet remains.
Workbook readXlsx(const zip::Package& package) {
  PartLookup parts(package);
  auto workbookPart = officeDocumentPart(package, parts);
  if (!workbookPart) throw SheetError("Not a workbook: the package holds no workbook part");

  if (workbookPart->ends_with(".bin"))
    throw SheetError("Binary workbooks (.xlsb) are not supported");

  Workbook workbook;
  std::vector<WorkbookEntry> entries;
  {
    std::string xml = package.readText(*workbookPart);
    XmlScanner scan(xml);
    bool sawWorkbook = false;
    for (Token t; (t = scan.next()) != Token::Eof;) {
      if (t != Token::Start) continue;
      auto n = scan.name();
      if (n == "workbook") {
        sawWorkbook = true;
      } else if (n == "workbookPr") {
        auto v = scan.rawAttribute("date1904");
        // date1904 must be known before worksheets convert "d" cells.
        workbook.date1904 = v && (*v == "1" || *v == "true");
      } else if (n == "sheet") {
        auto name = scan.attribute("name");
        auto id = scan.attribute("id");  // r:id
        if (name && id) entries.push_back({*name, *id});
      }
    }
    if (!sawWorkbook) throw SheetError("Not a workbook: " + *workbookPart + " is no workbook part");
  }

  auto rels = readRelationships(package, parts, *workbookPart);
  // The first relationship of the given type, resolved to a part path; nullopt when there is none
  // or its target names no part.
  auto partOfType = [&](std::string_view type) -> std::optional<std::string> {
    for (const auto& [id, rel] : rels) {
      if (rel.type == type) return parts.find(rel.target);
    }
    return std::nullopt;
  };
  if (auto path = partOfType("sharedStrings")) {
    const auto bytes = package.readBytes(*path);
    parseSharedStrings(asText(bytes), workbook);
  }
  // Theme colours come before styles, which resolve theme colour references against them.
  ThemeColors theme = defaultThemeColors();
  if (auto path = partOfType("theme")) theme = parseThemeColors(asText(package.readBytes(*path)));
  if (auto path = partOfType("styles")) {
    parseStyles(asText(package.readBytes(*path)), theme, workbook);
  } else {
    // Without a styles part there is still one default style for style index 0.
    workbook.styles.emplace_back();
  }
  // Taken before any worksheet, since worksheets append their inline and str texts after the
  // shared strings.
  const auto sharedCount = static_cast<uint32_t>(workbook.strings.size());

  std::set<std::string> used;
  for (const auto& entry : entries) {
    auto rel = rels.find(entry.relId);
    // Chart sheets and dialog or macro sheets hold no grid of values to show.
    if (rel == rels.end() || rel->second.type != "worksheet") continue;
    Sheet sheet;
    sheet.name = entry.name;
    // A worksheet whose target names no part is still kept, as an empty sheet under its name.
    if (auto path = parts.find(rel->second.target)) {
      // Each sheet has a part of its own; reading one part over and over for a damaged
      // list of sheets would take unbounded time.
      if (!used.insert(*path).second)
        throw SheetError("Damaged workbook: two sheets share the part " + *path);
      const auto bytes = package.readBytes(*path);
      parseWorksheet(asText(bytes), sharedCount, workbook, sheet);
    }
    workbook.sheets.push_back(std::move(sheet));
  }
  if (workbook.sheets.empty()) throw SheetError("The workbook holds no worksheet");
  return workbook;
}

}  // namespace orvane::sheet
