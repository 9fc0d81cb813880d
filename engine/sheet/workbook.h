#pragma once
// The workbook as the codec reads and writes it: sheets of typed cell values. Cells are
// kept sparse and compact (texts live once in the workbook's string table), so that a
// sheet of a million cells costs about sixteen bytes per cell.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::sheet {

// Raised for workbooks the codec cannot read or refuses to write; the message is shown
// to the user.
class SheetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kPasswordProtected = "File is password-protected";

// Largest grid a SpreadsheetML sheet can address.
inline constexpr uint32_t kMaxRows = 1'048'576;
inline constexpr uint32_t kMaxCols = 16'384;

enum class CellKind : uint8_t { Number, Text, Boolean, Error };

// Error values by their BIFF codes, which SpreadsheetML spells as text.
enum class ErrorCode : uint8_t {
  Null = 0x00,
  Div0 = 0x07,
  Value = 0x0F,
  Ref = 0x17,
  Name = 0x1D,
  Num = 0x24,
  NA = 0x2A,
  GettingData = 0x2B,
};

struct Cell {
  uint32_t row = 0;  // 0-based
  uint16_t col = 0;  // 0-based
  CellKind kind = CellKind::Number;
  uint8_t flag = 0;  // Boolean: 0 or 1; Error: an ErrorCode
  union {
    double number;
    uint32_t text;  // index into Workbook::strings
  };

  Cell() : number(0) {}
  static Cell makeNumber(uint32_t r, uint16_t c, double v);
  static Cell makeText(uint32_t r, uint16_t c, uint32_t stringIndex);
  static Cell makeBoolean(uint32_t r, uint16_t c, bool v);
  static Cell makeError(uint32_t r, uint16_t c, ErrorCode e);
};
static_assert(sizeof(Cell) == 16);

// Inclusive, 0-based rectangle.
struct Range {
  uint32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
  uint64_t area() const { return uint64_t(lastRow - firstRow + 1) * (lastCol - firstCol + 1); }
  bool operator==(const Range&) const = default;
};

struct Sheet {
  std::string name;
  // In file order; a later cell at the same position replaces an earlier one.
  std::vector<Cell> cells;
  // The range the file records for the sheet, if any.
  std::optional<Range> recordedRange;
};

struct Workbook {
  std::vector<Sheet> sheets;
  std::vector<std::string> strings;  // UTF-8 texts referenced by text cells
  bool date1904 = false;             // serials are delivered as stored either way

  uint32_t addString(std::string text);
  std::string_view text(const Cell& cell) const;
};

// The sheet's used range: nothing when it holds no value cells; otherwise the recorded
// range grown to cover every cell, or the smallest rectangle around the cells when the
// file records none (or records one absurdly larger than its cells).
std::optional<Range> usedRange(const Sheet& sheet);

// "#DIV/0!" and so on.
std::string_view errorText(ErrorCode code);
// The code for an error text; #VALUE! for texts no producer should write.
ErrorCode errorFromText(std::string_view text);

// "AB12" → row 11, column 27 (0-based); nothing for malformed or out-of-grid references.
struct CellRef {
  uint32_t row;
  uint32_t col;
};
std::optional<CellRef> parseCellRef(std::string_view ref);
std::optional<Range> parseRangeRef(std::string_view ref);  // "A1:C5" or "B2"
std::string columnName(uint32_t col);                      // 0 → "A"
std::string cellName(uint32_t row, uint32_t col);          // (0,0) → "A1"

}  // namespace orvane::sheet
