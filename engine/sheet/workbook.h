#pragma once
// The workbook as the codec reads and writes it: sheets of typed cell values with their
// styles, formulas and layout. Cells are kept sparse and compact (texts live once in the
// workbook's string table; style indexes and formulas lie beside the cells), so that a
// sheet of a million cells costs about eighteen bytes per cell.
#include <cstdint>
#include <map>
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

// Blank: a cell without a value that the file keeps for its style (a fill, a border).
enum class CellKind : uint8_t { Number, Text, Boolean, Error, Blank };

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
  static Cell makeBlank(uint32_t r, uint16_t c);
};
static_assert(sizeof(Cell) == 16);

struct CellRef {
  uint32_t row;
  uint32_t col;
  bool operator==(const CellRef&) const = default;
};

// Inclusive, 0-based rectangle.
struct Range {
  uint32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
  uint64_t area() const { return uint64_t(lastRow - firstRow + 1) * (lastCol - firstCol + 1); }
  bool operator==(const Range&) const = default;
};

// ---- Styles ----------------------------------------------------------------------------

// Colours are resolved when read (palette indexes, theme colours and tints) to 0xAARRGGBB;
// kAutoColor stands for the automatic colour (black text, no fill, default border).
using Argb = uint32_t;
inline constexpr Argb kAutoColor = 0;

enum class Underline : uint8_t { None, Single, Double, SingleAccounting, DoubleAccounting };

struct Font {
  std::string name = "Calibri";
  double size = 11;  // points
  bool bold = false;
  bool italic = false;
  bool strike = false;
  Underline underline = Underline::None;
  Argb color = kAutoColor;
  bool operator==(const Font&) const = default;
};

// Pattern types in SpreadsheetML's order (BIFF's fls codes are the same numbers).
enum class FillPattern : uint8_t {
  None,
  Solid,
  MediumGray,
  DarkGray,
  LightGray,
  DarkHorizontal,
  DarkVertical,
  DarkDown,
  DarkUp,
  DarkGrid,
  DarkTrellis,
  LightHorizontal,
  LightVertical,
  LightDown,
  LightUp,
  LightGrid,
  LightTrellis,
  Gray125,
  Gray0625,
};

struct Fill {
  FillPattern pattern = FillPattern::None;
  Argb foreground = kAutoColor;  // the colour of a solid fill
  Argb background = kAutoColor;
  bool operator==(const Fill&) const = default;
};

// Line styles in SpreadsheetML's order (BIFF's codes are the same numbers).
enum class BorderStyle : uint8_t {
  None,
  Thin,
  Medium,
  Dashed,
  Dotted,
  Thick,
  Double,
  Hair,
  MediumDashed,
  DashDot,
  MediumDashDot,
  DashDotDot,
  MediumDashDotDot,
  SlantDashDot,
};

struct BorderSide {
  BorderStyle style = BorderStyle::None;
  Argb color = kAutoColor;
  bool operator==(const BorderSide&) const = default;
};

struct Border {
  BorderSide left, right, top, bottom;
  // One line style for both diagonals; each is drawn only when its flag is set ("down" runs
  // from the top-left corner to the bottom-right one).
  BorderSide diagonal;
  bool diagonalUp = false;
  bool diagonalDown = false;
  bool operator==(const Border&) const = default;
};

enum class HorizontalAlign : uint8_t {
  General,
  Left,
  Center,
  Right,
  Fill,
  Justify,
  CenterContinuous,
  Distributed,
};
enum class VerticalAlign : uint8_t { Top, Center, Bottom, Justify, Distributed };

// One cell format (an xf of cellXfs, or a cell XF of a BIFF workbook), with its parts
// resolved so that it can be shown or written without the tables it came from.
struct CellStyle {
  uint16_t numFmtId = 0;  // built-in id, or a key of Workbook::numberFormats
  Font font;
  Fill fill;
  Border border;
  HorizontalAlign horizontal = HorizontalAlign::General;
  VerticalAlign vertical = VerticalAlign::Bottom;
  bool wrap = false;
  bool shrinkToFit = false;
  uint8_t indent = 0;
  uint16_t rotation = 0;  // 0-90 up, 91-180 down, 255 stacked
  bool locked = true;
  bool hidden = false;
  bool operator==(const CellStyle&) const = default;
};

// ---- Formulas and layout ---------------------------------------------------------------

enum class FormulaKind : uint8_t {
  Normal,
  SharedMaster,  // holds the text that the cells of `ref` share
  SharedChild,   // stored without text; `text` is the master's moved to this cell
  Array,         // an array formula over `ref`
  DataTable,     // a what-if table; `text` is empty
};

struct Formula {
  uint32_t row = 0;
  uint16_t col = 0;
  FormulaKind kind = FormulaKind::Normal;
  uint32_t sharedIndex = 0;  // si of a shared formula
  std::optional<Range> ref;  // range of a shared master or an array formula
  std::string text;          // A1 text without the leading "=", as a user would type it
};

// Columns first..last (0-based, inclusive) share a width and style.
struct ColumnInfo {
  uint32_t first = 0, last = 0;
  double width = 0;  // in characters of the default font's digit width, as stored
  bool customWidth = false;
  bool hidden = false;
  uint16_t style = 0;
};

// A row that differs from the sheet's default: its height, hiding or style.
struct RowInfo {
  uint32_t row = 0;
  double height = 0;  // points; 0: the default
  bool customHeight = false;
  bool hidden = false;
  std::optional<uint16_t> style;
};

// Frozen panes: the rows above and the columns left of the split stay in view.
struct FrozenPane {
  uint32_t rows = 0;
  uint32_t cols = 0;
  // The first cell shown in the scrolling part, when the file says.
  std::optional<CellRef> topLeft;
};

struct Sheet {
  std::string name;
  // In file order; a later cell at the same position replaces an earlier one.
  std::vector<Cell> cells;
  // Style index (into Workbook::styles) of each cell, parallel to `cells`; empty when every
  // cell has the default style 0. Use styleOf() to read and appendCell() to keep the two in
  // step.
  std::vector<uint16_t> cellStyles;
  // Formulas of formula cells in file order, each at its cell's position.
  std::vector<Formula> formulas;
  // The range the file records for the sheet, if any.
  std::optional<Range> recordedRange;

  std::vector<Range> merges;
  std::vector<ColumnInfo> columns;  // in file order, ranges do not overlap in a sound file
  std::vector<RowInfo> rows;        // in file order
  double defaultColumnWidth = 0;    // characters; 0: the file says nothing (8.43 shown)
  double defaultRowHeight = 0;      // points; 0: the file says nothing
  std::optional<FrozenPane> frozen;

  void appendCell(const Cell& cell, uint16_t style);
  uint16_t styleOf(size_t cellIndex) const {
    return cellIndex < cellStyles.size() ? cellStyles[cellIndex] : 0;
  }
};

// A defined name: "_xlnm.Print_Area" and the like for the built-in ones.
struct DefinedName {
  std::string name;
  std::string formula;                 // A1 text without "="
  std::optional<uint32_t> localSheet;  // index into Workbook::sheets of a sheet-level name
  bool hidden = false;
};

struct Workbook {
  std::vector<Sheet> sheets;
  std::vector<std::string> strings;  // UTF-8 texts referenced by text cells
  bool date1904 = false;             // serials are delivered as stored either way

  // Cell formats by index; index 0 is the default and always present once read.
  std::vector<CellStyle> styles;
  // Number format codes the file defines, by id (built-in ids are not listed).
  std::map<uint16_t, std::string> numberFormats;

  std::vector<DefinedName> definedNames;
  // Formulas (of cells and names) read from an .xls whose tokens had no A1 text; their
  // cells keep the value alone.
  uint32_t undecodedFormulas = 0;
  // Set when an edit typed a formula: its value is found when the workbook is opened.
  bool recalculateOnLoad = false;

  uint32_t addString(std::string text);
  std::string_view text(const Cell& cell) const;
  // The style of cell `cellIndex` of `sheet`; the default for unknown indexes.
  const CellStyle& styleOf(const Sheet& sheet, size_t cellIndex) const;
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
std::optional<CellRef> parseCellRef(std::string_view ref);
std::optional<Range> parseRangeRef(std::string_view ref);  // "A1:C5" or "B2"
std::string columnName(uint32_t col);                      // 0 → "A"
std::string cellName(uint32_t row, uint32_t col);          // (0,0) → "A1"

}  // namespace orvane::sheet
