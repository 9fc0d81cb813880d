// Number formats shown as LibreOffice shows them: every cell of the "Numbers" sheet of
// LibreOffice-written workbooks against LibreOffice's own formatted CSV export of it.
#include "sheet/number_format.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "sheet/read_workbook.h"

namespace orvane::sheet {
namespace {

// Reads a whole fixture from the sheet-view folder; a missing file records a failure and the test
// goes on with what was read.
std::vector<uint8_t> fixtureBytes(const std::string& name) {
  std::ifstream in(std::string(ORVANE_FIXTURES_DIR) + "/sheet-view/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rows of a CSV file with quoted fields ("" inside quotes is a quote).
std::vector<std::vector<std::string>> readCsv(const std::string& name) {
  auto bytes = fixtureBytes(name);
  // Starts with one empty row so the first field has somewhere to go.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = char(bytes[i]);
    if (quoted) {
      // Inside quotes a doubled quote adds one quote and skips the second.
      if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
        field += '"', ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      // A comma or newline outside quotes ends the field; only a newline opens a new row.
      rows.back().push_back(std::move(field)), field.clear();
    } else if (c == '\n') {
      rows.back().push_back(std::move(field)), field.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  // A file ending in a newline leaves an empty last row, dropped here.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

struct Source {
  const char* workbook;
  const char* csv;
};

class AgainstLibreOffice : public testing::TestWithParam<Source> {};

// Each cell is compared with the CSV field at the same 0-based row and column, with column 0
// holding the format code text.
TEST_P(AgainstLibreOffice, EveryCellShowsAsLibreOfficeShowsIt) {
  const Workbook wb = readWorkbook(fixtureBytes(GetParam().workbook));
  const auto expected = readCsv(GetParam().csv);
  const Sheet* numbers = nullptr;
  for (const auto& s : wb.sheets)
    if (s.name == "Numbers") numbers = &s;
  ASSERT_NE(numbers, nullptr);
  size_t compared = 0;
  for (size_t i = 0; i < numbers->cells.size(); ++i) {
    const Cell& c = numbers->cells[i];
    if (c.col == 0) continue;  // the code itself
    // Asserting that the CSV has this row and column stops the loop before it indexes past the
    // expected table.
    ASSERT_LT(c.row, expected.size());
    ASSERT_LT(c.col, expected[c.row].size());
    const std::string code(formatCodeOf(wb, wb.styleOf(*numbers, i).numFmtId));
    EXPECT_EQ(formatCell(wb, *numbers, i).text, expected[c.row][c.col])
        << "row " << c.row + 1 << " (" << expected[c.row][0] << "), code " << code << ", value "
        << (c.kind == CellKind::Number ? std::to_string(c.number) : "text");
    ++compared;
  }
  // More than 300 cells must be compared, so a sheet that silently yields few cells fails.
  EXPECT_GT(compared, 300u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AgainstLibreOffice,
                         testing::Values(Source{"formatted.xlsx", "formatted-Numbers.csv"},
                                         Source{"formatted.xls", "formatted-Numbers.csv"},
                                         Source{"formatted-1904.xlsx",
                                                "formatted-1904-Numbers.csv"}));

struct Case {
  const char* code;
  double value;
  const char* text;
};

// What the fixtures cannot hold: colours, rounding, the 1900 leap day and codes
// spreadsheets write that LibreOffice rewrites.
TEST(NumberFormat, EdgeCases) {
  // Each code formats its number as a whole; the expected texts include padding spaces from _ and
  // * in the accounting codes.
  const Case cases[] = {
      {"0.00", 0.125, "0.13"},  // half away from zero, not to even
      {"0.00", 1.005, "1.01"},  // after 15 significant digits
      {"0", -0.4, "0"},         // no sign before a zero
      {"0.0", 9.96, "10.0"},
      {"0.00E+00", 9.999, "1.00E+01"},
      {"yyyy-mm-dd", 60, "1900-02-29"},
      {"yyyy-mm-dd", 59, "1900-02-28"},
      {"yyyy-mm-dd", 61, "1900-03-01"},
      {"hh:mm:ss", 0.56700231481481, "13:36:29"},  // 13:36:29 less a binary hair
      {"[$-F800]", 45292, "Monday, January 1, 2024"},
      {"[$€-407] #,##0.00", 1234.5, "€ 1,234.50"},
      {"yyyy\"年\"m\"月\"d\"日\"", 45292, "2024年1月1日"},
      {"上午/下午h\"时\"mm\"分\"", 0.75, "下午6时00分"},
      {"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)", -5, " (5.00)"},
      {"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)", 0, " -   "},
      {"General", 1.0 / 3, "0.333333333333333"},
      {"General", 1e20, "1E+20"},
      {"General", 123456789012345.0, "123456789012345"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatNumber(c.code, c.value, false).text, c.text) << c.code;
  // A negative value takes the second section and its [Blue], 0xFF0000FF as 0xAARRGGBB.
  EXPECT_EQ(formatNumber("[Red]0;[Blue]-0", -3, false).color, 0xFF0000FFu);
  // [Color10] picks palette entry 10, the green 0xFF008000.
  EXPECT_EQ(formatNumber("[Color10]0", 3, false).color, 0xFF008000u);
  // Text takes the fourth section, where @ stands for the text itself.
  EXPECT_EQ(formatText("0;-0;0;[Red]\"<\"@\">\"", "x").text, "<x>");
  EXPECT_EQ(formatText("0;-0;0;[Red]\"<\"@\">\"", "x").color, 0xFFFF0000u);
  // A code with no text section leaves the text as it is.
  EXPECT_EQ(formatText("0.00", "plain").text, "plain");
}

// Only needs every code and value to return without throwing or crashing; the results are
// discarded.
TEST(NumberFormat, DamagedCodesNeverFail) {
  const char* codes[] = {"\"unclosed", "[",      "[<",  "0;;;;;;", "\\",
                         "_",          "*",      "E+",  "?/",      "#/#/#",
                         "[h",         "0.0.0.", ",,,", "%%%0",    "yyyymmmmddddhhhhssss.0000",
                         "[>100]0",    "[<0]0.0", "[=1]0;"};
  for (const char* code : codes) {
    for (double v : {0.0, -1.5, 1e300, 123456.789}) {
      (void)formatNumber(code, v, false);
      (void)formatText(code, "t");
    }
  }
}

}  // namespace
}  // namespace orvane::sheet
