// Styles, layout and formulas read from LibreOffice-written workbooks and from hand-made
// parts for what LibreOffice does not write (frozen panes, shared formulas, theme colours,
// pattern fills, whole-row and whole-column styles).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "sheet/colors.h"
#include "sheet/formula_move.h"
#include "sheet/read_workbook.h"
#include "sheet/save_workbook.h"
#include "sheet/sheet_view.h"
#include "sheet/xlsx_reader.h"
#include "sheet/xlsx_styles.h"

namespace orvane::sheet {
namespace {

// Reads a whole fixture file from the sheet-view folder; a missing file records a failure and the
// test goes on with whatever bytes were read.
std::vector<uint8_t> fixture(const std::string& name) {
  std::ifstream in(std::string(ORVANE_FIXTURES_DIR) + "/sheet-view/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Finds the cell by a linear scan of the sheet's cells and returns the style the workbook resolves
// for that index. A cell absent from the sheet records a failure and returns a default style held
// in a function-local static, so the reference stays valid and the caller's checks fail on its
// default fields instead of crashing.
const CellStyle& styleAt(const Workbook& wb, const Sheet& sheet, const std::string& ref) {
  auto at = parseCellRef(ref);
  for (size_t i = 0; i < sheet.cells.size(); ++i) {
    if (sheet.cells[i].row == at->row && sheet.cells[i].col == at->col) return wb.styleOf(sheet, i);
  }
  ADD_FAILURE() << "no cell " << ref;
  static CellStyle none;
  return none;
}

// Column entries cover an inclusive span first..last of 0-based indexes; -1 marks a column that no
// entry covers, which no tolerance check accepts.
double widthOf(const Sheet& sheet, uint32_t col) {
  for (const auto& c : sheet.columns)
    if (col >= c.first && col <= c.last) return c.width;
  return -1;
}

// Only rows with an entry of their own have a height; any other row gives -1.
double heightOf(const Sheet& sheet, uint32_t row) {
  for (const auto& r : sheet.rows)
    if (r.row == row) return r.height;
  return -1;
}

// Runs one test body over each fixture, so the .xlsx and .xls of the same workbook must read
// alike.
class FormattedWorkbook : public testing::TestWithParam<const char*> {};

TEST_P(FormattedWorkbook, StylesMergesAndSizes) {
  const Workbook wb = readWorkbook(fixture(GetParam()));
  const Sheet& sheet = wb.sheets.at(0);
  EXPECT_EQ(sheet.name, "格式");
  ASSERT_TRUE(usedRange(sheet));
  // usedRange counts rows from 0, so firstRow 1 is row 2.
  EXPECT_EQ(usedRange(sheet)->firstRow, 1u);  // the sheet starts at row 2

  ASSERT_EQ(sheet.merges.size(), 1u);
  // Range fields go first row, first column, last row, last column: {1, 4, 1, 5} is row 1, columns
  // 4 to 5.
  EXPECT_EQ(sheet.merges[0], (Range{1, 4, 1, 5}));  // E2:F2
  // Widths pass within 0.3 of the expected value and heights within 0.1, one tolerance serving
  // both fixtures.
  EXPECT_NEAR(widthOf(sheet, 0), 14, 0.3);
  EXPECT_NEAR(widthOf(sheet, 1), 12.5, 0.3);
  EXPECT_NEAR(widthOf(sheet, 4), 20, 0.3);
  EXPECT_NEAR(heightOf(sheet, 1), 24, 0.1);
  EXPECT_NEAR(heightOf(sheet, 5), 45, 0.1);

  const CellStyle& header = styleAt(wb, sheet, "A2");
  EXPECT_TRUE(header.font.bold);
  EXPECT_EQ(header.font.size, 12);
  // Colours compare as 0xAARRGGBB with an opaque 0xFF alpha.
  EXPECT_EQ(header.font.color, 0xFF1F3864u);
  EXPECT_EQ(header.fill.pattern, FillPattern::Solid);
  EXPECT_EQ(header.fill.foreground, 0xFFFFF2CCu);
  EXPECT_EQ(header.border.bottom.style, BorderStyle::Medium);
  EXPECT_EQ(header.horizontal, HorizontalAlign::Center);

  const CellStyle& name = styleAt(wb, sheet, "A4");
  EXPECT_TRUE(name.font.italic);
  EXPECT_EQ(name.font.underline, Underline::Single);
  EXPECT_EQ(name.font.color, 0xFFC00000u);

  const CellStyle& amount = styleAt(wb, sheet, "C3");
  EXPECT_EQ(amount.border.left.style, BorderStyle::Thin);
  EXPECT_EQ(amount.border.left.color, 0xFF808080u);
  EXPECT_EQ(amount.border.bottom.style, BorderStyle::Double);
  EXPECT_EQ(amount.horizontal, HorizontalAlign::Right);

  const CellStyle& wrapped = styleAt(wb, sheet, "E6");
  EXPECT_TRUE(wrapped.wrap);
  EXPECT_EQ(wrapped.vertical, VerticalAlign::Top);

  // The merged range's hidden cell keeps its style: a blank cell.
  EXPECT_EQ(styleAt(wb, sheet, "F2").fill.foreground, 0xFF2F5597u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FormattedWorkbook,
                         testing::Values("formatted.xlsx", "formatted.xls"));

// LibreOffice's workbook of what the grid draws beyond colours and lines (drawing.*).
class DrawnWorkbook : public testing::TestWithParam<const char*> {};

// Each fixture is read twice, as stored and after saveWorkbookWithEdits with no edits, and both
// readings must give the same styles, so saving must keep rotation, diagonals and shrinking.
TEST_P(DrawnWorkbook, RotationDiagonalsAndShrinking) {
  // The same cells once more after a save: an .xls is written as .xlsx, an .xlsx is patched.
  for (bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "saved" : "original");
    const Workbook wb =
        readWorkbook(saved ? saveWorkbookWithEdits(fixture(GetParam()), {}) : fixture(GetParam()));
    const Sheet& sheet = wb.sheets.at(0);
    EXPECT_EQ(styleAt(wb, sheet, "A1").rotation, 90);
    EXPECT_EQ(styleAt(wb, sheet, "B1").rotation, 45);
    // Rotations past 90 count downwards: 120 is 90 plus the 30 degrees.
    EXPECT_EQ(styleAt(wb, sheet, "C1").rotation, 120);  // turned 30 degrees down
    EXPECT_EQ(styleAt(wb, sheet, "D1").rotation, 255);  // stacked
    const Border& diagonal = styleAt(wb, sheet, "E1").border;
    EXPECT_TRUE(diagonal.diagonalUp);
    EXPECT_TRUE(diagonal.diagonalDown);
    EXPECT_EQ(diagonal.diagonal.style, BorderStyle::Thin);
    EXPECT_EQ(diagonal.diagonal.color, 0xFFFF0000u);
    // The diagonal flags belong to E1's border alone and must not appear on other cells.
    EXPECT_FALSE(styleAt(wb, sheet, "A1").border.diagonalUp);
    EXPECT_TRUE(styleAt(wb, sheet, "A2").shrinkToFit);
    EXPECT_EQ(styleAt(wb, sheet, "C3").horizontal, HorizontalAlign::Center);
    EXPECT_EQ(styleAt(wb, sheet, "D4").horizontal, HorizontalAlign::Right);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DrawnWorkbook, testing::Values("drawing.xlsx", "drawing.xls"));

// Styles and a worksheet parsed straight from XML with an empty theme, then read back through the
// JSON view.
TEST(SheetView, PatternsDiagonalsAndWholeRowAndColumnStyles) {
  Workbook wb;
  parseStyles(
      R"(<styleSheet><fills><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>
<fill><patternFill patternType="darkUp"><fgColor rgb="FFFF0000"/><bgColor rgb="FF00FF00"/></patternFill></fill></fills>
<borders><border/><border diagonalDown="1"><diagonal style="medium"><color rgb="FF0000FF"/></diagonal></border></borders>
<cellXfs><xf/><xf fillId="1"/><xf fillId="2" borderId="1"><alignment shrinkToFit="1" textRotation="255"/></xf></cellXfs></styleSheet>)",
      {}, wb);
  Sheet sheet;
  parseWorksheet(
      R"(<worksheet><cols><col min="2" max="3" width="9" style="1"/></cols><sheetData>
<row r="1" s="2" customFormat="1"><c r="A1"><v>1</v></c></row><row r="2" s="1"><c r="C2"><v>2</v></c></row></sheetData></worksheet>)",
      0, wb, sheet);
  wb.sheets.push_back(sheet);
  const auto view = sheetViewJson(wb);
  const auto& styles = view["styles"];
  // Style 1 is the xf with fillId 1, the gray125 pattern that names no colours.
  EXPECT_EQ(styles[1]["pattern"], "gray125");
  EXPECT_EQ(styles[1]["patternColor"], "#000000");  // automatic: black over white
  // With no bgColor the pattern gives no fill key at all, so the background stays unset rather
  // than white.
  EXPECT_FALSE(styles[1].contains("fill"));
  EXPECT_EQ(styles[2]["pattern"], "darkUp");
  EXPECT_EQ(styles[2]["patternColor"], "#FF0000");
  // For a pattern fill the fgColor becomes patternColor and the bgColor becomes fill.
  EXPECT_EQ(styles[2]["fill"], "#00FF00");
  // A diagonal comes out as a two-element array of line style and colour, and only the directions
  // the border flags appear.
  EXPECT_EQ(styles[2]["diagonalDown"], nlohmann::json::array({"medium", "#0000FF"}));
  EXPECT_FALSE(styles[2].contains("diagonalUp"));
  EXPECT_EQ(styles[2]["shrink"], true);
  EXPECT_EQ(styles[2]["rotation"], 255);
  // A row's style counts only with customFormat; a column range carries its style.
  const auto& rows = view["sheets"][0]["rows"];
  // Row 2 has s="1" but no customFormat, so only row 1 is listed; its entry holds the 0-based row
  // at position 0 and the s value 2 at position 3.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], 0);
  EXPECT_EQ(rows[0][3], 2);
  // The col entry for min 2 to max 3 carries style="1" at position 4.
  EXPECT_EQ(view["sheets"][0]["cols"][0][4], 1);
}

TEST(SheetView, FormulasTravelBesideTheJson) {
  Workbook wb = readWorkbook(fixture("formatted.xlsx"));
  // The encoded view is a header of four 32-bit counts, two bytes per cell padded to a multiple of
  // four, one 16-byte record per formula, the JSON, then all formula texts back to back.
  const auto bytes = encodeSheetView(wb);
  uint32_t header[4];
  std::memcpy(header, bytes.data(), sizeof header);
  // The counts are read in host byte order, copied straight from the buffer.
  const auto [cellCount, jsonBytes, formulaCount, textBytes] = header;
  size_t expected = 0;
  for (const auto& s : wb.sheets) expected += s.formulas.size();
  ASSERT_EQ(formulaCount, expected);
  // Adding 3 and clearing the low two bits rounds up to a multiple of four: a sum of 50 becomes
  // 52, a sum of 52 stays 52.
  const size_t recordsAt = (kViewHeaderBytes + cellCount * 2 + 3) & ~size_t(3);
  const size_t jsonAt = recordsAt + formulaCount * 16;
  const size_t textAt = jsonAt + jsonBytes;
  ASSERT_EQ(bytes.size(), textAt + textBytes);
  // Formula texts travel only in the trailing text block, never inside the JSON's sheets.
  EXPECT_FALSE(
      nlohmann::json::parse(bytes.begin() + jsonAt, bytes.begin() + textAt)["sheets"][0].contains(
          "formulas"));
  std::map<std::string, std::string> texts;
  uint32_t start = 0;
  for (size_t i = 0; i < formulaCount; ++i) {
    uint32_t r[4];
    std::memcpy(r, bytes.data() + recordsAt + i * 16, sizeof r);
    // Each record's fourth word is the end offset of its text in the block and the text starts
    // where the previous record's ended, so start advances for every record, including those the
    // if skips. Words 1 and 2 are row and column, and word 0 is compared with 0 to keep the first
    // sheet's records.
    if (r[0] == 0)
      texts[cellName(r[1], r[2])] =
          std::string(reinterpret_cast<const char*>(bytes.data() + textAt + start), r[3] - start);
    start = r[3];
  }
  EXPECT_EQ(texts["C6"], "SUM(C3:C5)");
  EXPECT_EQ(texts["A7"], "A3&\"合计\"");
}

// Texts are keyed by the A1 name of their cell so the checks below do not depend on the order
// formulas were read.
TEST(Formulas, ReadAsStoredWithTheirCachedValues) {
  const Workbook wb = readWorkbook(fixture("formatted.xlsx"));
  const Sheet& sheet = wb.sheets.at(0);
  std::map<std::string, std::string> formulas;
  for (const auto& f : sheet.formulas) formulas[cellName(f.row, f.col)] = f.text;
  EXPECT_EQ(formulas["C6"], "SUM(C3:C5)");
  EXPECT_EQ(formulas["D6"], "1/0");
  EXPECT_EQ(formulas["A7"], "A3&\"合计\"");
}

TEST(FrozenPane, RowsAndColumnsAboveAndLeftOfTheSplit) {
  const Workbook wb = readWorkbook(fixture("frozen-pane.xlsx"));
  ASSERT_TRUE(wb.sheets[0].frozen);
  // Two rows and one column stay fixed, and topLeft {2, 1} is row 2, column 1: the scrolling part
  // starts at B3.
  EXPECT_EQ(wb.sheets[0].frozen->rows, 2u);
  EXPECT_EQ(wb.sheets[0].frozen->cols, 1u);
  EXPECT_EQ(wb.sheets[0].frozen->topLeft, (CellRef{2, 1}));
  EXPECT_FALSE(wb.sheets[1].frozen);

  // A split that is not frozen is no frozen pane.
  Workbook book;
  Sheet split;
  parseWorksheet(
      R"(<worksheet><sheetViews><sheetView><pane xSplit="2000" ySplit="3000" state="split"/></sheetView></sheetViews><sheetData/></worksheet>)",
      0, book, split);
  // A pane with state="split" is a movable split, so frozen stays unset although the pane has
  // split offsets.
  EXPECT_FALSE(split.frozen);
}

TEST(Formulas, SharedFormulasMoveToEachCell) {
  Workbook wb;
  Sheet sheet;
  parseWorksheet(
      R"(<worksheet><sheetData>
<row r="2"><c r="C2"><f t="shared" ref="C2:D4" si="0">A2+$B$1*B2+SUM(A:A)+"A1"+'Q1'!A1</f><v>1</v></c><c r="D2"><f t="shared" si="0"/><v>2</v></c></row>
<row r="4"><c r="D4"><f t="shared" si="0"/><v>3</v></c></row>
<row r="5"><c r="A5"><f t="array" ref="A5:A6">{1;2}</f><v>1</v></c></row>
</sheetData></worksheet>)",
      0, wb, sheet);
  ASSERT_EQ(sheet.formulas.size(), 4u);
  EXPECT_EQ(sheet.formulas[0].kind, FormulaKind::SharedMaster);
  // The master keeps the shared span C2:D4 as rows 1 to 3 and columns 2 to 3.
  EXPECT_EQ(sheet.formulas[0].ref, (Range{1, 2, 3, 3}));
  EXPECT_EQ(sheet.formulas[1].kind, FormulaKind::SharedChild);
  // D2 is one column right of C2: A2 and B2 move to B2 and C2, whole column A to B and the
  // sheet-qualified A1 to B1, while $B$1 and the "A1" inside quotes stay.
  EXPECT_EQ(sheet.formulas[1].text, "B2+$B$1*C2+SUM(B:B)+\"A1\"+'Q1'!B1");
  // D4 is two rows and one column from C2, so A2 becomes B4 and 'Q1'!A1 becomes B3.
  EXPECT_EQ(sheet.formulas[2].text, "B4+$B$1*C4+SUM(B:B)+\"A1\"+'Q1'!B3");
  EXPECT_EQ(sheet.formulas[3].kind, FormulaKind::Array);
  // An array formula keeps its text as stored, and A6 in its span gets no formula entry of its
  // own, hence four in all.
  EXPECT_EQ(sheet.formulas[3].text, "{1;2}");
}

TEST(Formulas, MovedReferences) {
  struct Case {
    const char* text;
    int rows, cols;
    const char* moved;
  };
  // A reference moved above row 1 or past column XFD becomes #REF!; text inside brackets and a
  // letter run too long to be a column stay as they are, while the A1 after such a run still
  // moves.
  const Case cases[] = {
      {"A1", -1, 0, "#REF!"},
      {"$A1+A$1", 1, 1, "$A2+B$1"},
      {"LOG10(A1)+Sheet1!A1", 1, 0, "LOG10(A2)+Sheet1!A2"},
      {"1E5+A1:B2", 0, 1, "1E5+B1:C2"},
      {"Table1[Col A1]", 1, 0, "Table1[Col A1]"},
      {"XFD1", 0, 1, "#REF!"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1+A1", 0, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1+B1"},  // a long name
  };
  for (const auto& c : cases) EXPECT_EQ(moveFormula(c.text, c.rows, c.cols), c.moved) << c.text;
}

// In index order lt1 comes before dk1, a sysClr supplies its lastClr value, and theme index 4
// below reaches accent1.
TEST(Styles, ThemeColoursTintsAndPaletteIndexes) {
  ThemeColors theme = parseThemeColors(
      R"(<a:theme xmlns:a="x"><a:themeElements><a:clrScheme name="t"><a:dk1><a:sysClr val="windowText" lastClr="111111"/></a:dk1><a:lt1><a:srgbClr val="FEFEFE"/></a:lt1><a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4472C4"/></a:accent1></a:clrScheme></a:themeElements></a:theme>)");
  EXPECT_EQ(theme[0], 0xFFFEFEFEu);  // lt1 comes first in index order
  EXPECT_EQ(theme[1], 0xFF111111u);
  Workbook wb;
  parseStyles(
      R"(<styleSheet><fonts><font><sz val="11"/><color theme="4"/></font><font><color theme="4" tint="0.5"/></font><font><color indexed="10"/></font></fonts>
<fills><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="solid"><fgColor indexed="8"/></patternFill></fill></fills>
<cellXfs><xf fontId="0"/><xf fontId="1" fillId="1"/><xf fontId="2" numFmtId="165"/></cellXfs>
<colors><indexedColors><rgbColor rgb="FF000000"/><rgbColor rgb="FF000000"/><rgbColor rgb="FF000000"/><rgbColor rgb="FF000000"/><rgbColor rgb="FF000000"/><rgbColor rgb="FF000000"/><rgbColor rgb="FF000000"/><rgbColor rgb="FF000000"/><rgbColor rgb="FF123456"/><rgbColor rgb="FF000000"/><rgbColor rgb="FFABCDEF"/></indexedColors></colors></styleSheet>)",
      theme, wb);
  ASSERT_EQ(wb.styles.size(), 3u);
  EXPECT_EQ(wb.styles[0].font.color, 0xFF4472C4u);
  // Tint 0.5 moves each channel about half way towards 0xFF: 0x44 becomes 0xA2.
  EXPECT_EQ(wb.styles[1].font.color, 0xFFA2B8E2u);  // half way to white
  // indexed="8" takes entry 8 of the file's own indexedColors list, 0xFF123456.
  EXPECT_EQ(wb.styles[1].fill.foreground, 0xFF123456u);
  EXPECT_EQ(wb.styles[2].font.color, 0xFFABCDEFu);
  // A custom number format id is kept as stored on the xf.
  EXPECT_EQ(wb.styles[2].numFmtId, 165);
}

}  // namespace
}  // namespace orvane::sheet
