/*
 * Builds typed cells, keeps a sheet's sparse style list in step with its cells, and looks up
 * strings and styles by index, with an empty text or the default style when the index is out of
 * range. It also converts between A1 references and 0-based positions, and between error codes and
 * their texts. usedRange widens the recorded range to cover the cells' bounding box, but ignores
 * the recorded range when it adds too much empty area.
 */
#include "sheet/workbook.h"

#include <algorithm>
#include <array>

namespace orvane::sheet {

namespace {
// Every factory starts here. Fields it does not set keep their defaults, so flag is 0 and the
// union holds number 0 until the factory overwrites it.
Cell cellAt(uint32_t r, uint16_t c, CellKind kind) {
  Cell cell;
  cell.row = r;
  cell.col = c;
  cell.kind = kind;
  return cell;
}
}  // namespace

Cell Cell::makeNumber(uint32_t r, uint16_t c, double v) {
  Cell cell = cellAt(r, c, CellKind::Number);
  cell.number = v;
  return cell;
}

Cell Cell::makeText(uint32_t r, uint16_t c, uint32_t stringIndex) {
  Cell cell = cellAt(r, c, CellKind::Text);
  cell.text = stringIndex;
  return cell;
}

Cell Cell::makeBoolean(uint32_t r, uint16_t c, bool v) {
  Cell cell = cellAt(r, c, CellKind::Boolean);
  cell.flag = v ? 1 : 0;
  return cell;
}

Cell Cell::makeError(uint32_t r, uint16_t c, ErrorCode e) {
  Cell cell = cellAt(r, c, CellKind::Error);
  cell.flag = static_cast<uint8_t>(e);
  return cell;
}

Cell Cell::makeBlank(uint32_t r, uint16_t c) { return cellAt(r, c, CellKind::Blank); }

void Sheet::appendCell(const Cell& cell, uint16_t style) {
  // cellStyles stays empty while every cell has style 0. The first other style pads it with zeros
  // up to the cells so far: three default cells and then style 5 give {0,0,0,5}. After that, each
  // cell adds its own entry.
  if (style != 0 || !cellStyles.empty()) {
    cellStyles.resize(cells.size(), 0);  // the cells before had the default style
    cellStyles.push_back(style);
  }
  cells.push_back(cell);
}

const CellStyle& Workbook::styleOf(const Sheet& sheet, size_t cellIndex) const {
  static const CellStyle kDefault;
  const uint16_t index = sheet.styleOf(cellIndex);
  return index < styles.size() ? styles[index] : kDefault;
}

uint32_t Workbook::addString(std::string text) {
  strings.push_back(std::move(text));
  return static_cast<uint32_t>(strings.size() - 1);
}

std::string_view Workbook::text(const Cell& cell) const {
  // An index past the table gives an empty view. The view points into strings, so it can dangle
  // once strings grows.
  return cell.text < strings.size() ? std::string_view(strings[cell.text]) : std::string_view();
}

std::optional<Range> usedRange(const Sheet& sheet) {
  if (sheet.cells.empty()) return std::nullopt;
  Range box{UINT32_MAX, UINT32_MAX, 0, 0};
  for (const Cell& c : sheet.cells) {
    box.firstRow = std::min(box.firstRow, c.row);
    box.lastRow = std::max(box.lastRow, c.row);
    box.firstCol = std::min<uint32_t>(box.firstCol, c.col);
    box.lastCol = std::max<uint32_t>(box.lastCol, c.col);
  }
  if (!sheet.recordedRange) return box;
  Range r = *sheet.recordedRange;
  r.firstRow = std::min(r.firstRow, box.firstRow);
  r.firstCol = std::min(r.firstCol, box.firstCol);
  r.lastRow = std::max(r.lastRow, box.lastRow);
  r.lastCol = std::max(r.lastCol, box.lastCol);
  // A damaged or careless dimension ("A1:XFD1048576") would ask the page for billions of
  // empty fields; beyond this size only the cells themselves count.
  constexpr uint64_t kMaxBlankArea = 1ull << 24;
  // Testing r.area() > box.area() first keeps the unsigned subtraction from wrapping. For example,
  // a recorded A1:XFD1048576 spans 2^34 cells against 12 for a box of A1:D3, so the box is
  // returned.
  if (r.area() > box.area() && r.area() - box.area() > kMaxBlankArea) return box;
  return r;
}

namespace {
struct ErrorName {
  ErrorCode code;
  std::string_view text;
};
constexpr std::array<ErrorName, 8> kErrors{{
    {ErrorCode::Null, "#NULL!"},
    {ErrorCode::Div0, "#DIV/0!"},
    {ErrorCode::Value, "#VALUE!"},
    {ErrorCode::Ref, "#REF!"},
    {ErrorCode::Name, "#NAME?"},
    {ErrorCode::Num, "#NUM!"},
    {ErrorCode::NA, "#N/A"},
    {ErrorCode::GettingData, "#GETTING_DATA"},
}};
}  // namespace

std::string_view errorText(ErrorCode code) {
  for (const auto& e : kErrors) {
    if (e.code == code) return e.text;
  }
  return "#VALUE!";
}

ErrorCode errorFromText(std::string_view text) {
  for (const auto& e : kErrors) {
    if (e.text == text) return e.code;
  }
  return ErrorCode::Value;
}

std::optional<CellRef> parseCellRef(std::string_view ref) {
  size_t i = 0;
  if (i < ref.size() && ref[i] == '$') ++i;
  uint32_t col = 0;
  size_t letters = 0;
  for (; i < ref.size(); ++i, ++letters) {
    char ch = ref[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'Z') break;
    if (letters >= 3) return std::nullopt;
    // Letters count from 1 in base 26, so "AB" gives 1·26+2 = 28, returned as column 27. The
    // three-letter cap still reaches XFD, which is 24·676+6·26+4 = 16384.
    col = col * 26 + static_cast<uint32_t>(ch - 'A' + 1);
  }
  if (letters == 0 || col > kMaxCols) return std::nullopt;
  if (i < ref.size() && ref[i] == '$') ++i;
  uint32_t row = 0;
  size_t digits = 0;
  for (; i < ref.size(); ++i, ++digits) {
    char ch = ref[i];
    // Any non-digit fails, trailing text included. The seven-digit cap keeps row far below uint32
    // overflow before the kMaxRows check.
    if (ch < '0' || ch > '9' || digits >= 7) return std::nullopt;
    row = row * 10 + static_cast<uint32_t>(ch - '0');
  }
  if (digits == 0 || row == 0 || row > kMaxRows) return std::nullopt;
  return CellRef{row - 1, col - 1};
}

std::optional<Range> parseRangeRef(std::string_view ref) {
  auto colon = ref.find(':');
  // With no colon, substr(0, npos) takes the whole text and b copies a, which gives a one-cell
  // range. A second colon leaves ':' in b's text, so it fails.
  auto a = parseCellRef(ref.substr(0, colon));
  if (!a) return std::nullopt;
  auto b = colon == std::string_view::npos ? a : parseCellRef(ref.substr(colon + 1));
  if (!b) return std::nullopt;
  return Range{std::min(a->row, b->row), std::min(a->col, b->col), std::max(a->row, b->row),
               std::max(a->col, b->col)};
}

std::string columnName(uint32_t col) {
  std::string name;
  // n is one-based and n - 1 picks each letter. For example, col 27 gives n = 28, letter B, then n
  // = 1, letter A inserted in front, giving "AB".
  for (uint32_t n = col + 1; n > 0; n = (n - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return name;
}

std::string cellName(uint32_t row, uint32_t col) {
  return columnName(col) + std::to_string(row + 1);
}

}  // namespace orvane::sheet
