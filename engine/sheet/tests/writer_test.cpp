// Writing packages, reading them back, the writer's refusals, and the page buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "containers/xml_text.h"
#include "containers/zip_package.h"
#include "sheet/page_buffer.h"
#include "sheet/read_workbook.h"
#include "sheet/xlsx_reader.h"
#include "sheet/xlsx_writer.h"
#include "text/text_codec.h"

namespace orvane::sheet {
namespace {

// Exercises what the writer must escape or keep: XML's special characters in a sheet name, texts
// with outer spaces, an empty text, control characters and a literal escape-like sequence, a
// number above 2^53, and an empty second sheet with a non-ASCII name. Its cells are already sorted
// with distinct positions, so cells read back can be compared by index.
Workbook sample() {
  Workbook wb;
  Sheet a;
  a.name = "Values & <more>";
  a.cells = {
      Cell::makeNumber(0, 0, 0.1),
      Cell::makeNumber(0, 1, -1e-7),
      Cell::makeText(0, 2, wb.addString("  edge  ")),
      Cell::makeBoolean(1, 0, true),
      Cell::makeText(1, 1, wb.addString("")),
      Cell::makeText(1, 2, wb.addString("tab\tcr\r_x0041_\x01")),
      Cell::makeNumber(2, 3, 123456789012345678.0),
  };
  Sheet b;
  b.name = "空";
  wb.sheets = {a, b};
  return wb;
}

std::string textAt(const Workbook& wb, const Sheet& s, uint32_t row, uint16_t col) {
  for (const Cell& c : s.cells)
    if (c.row == row && c.col == col && c.kind == CellKind::Text) return std::string(wb.text(c));
  return "<none>";
}

TEST(Writer, WhatIsWrittenReadsBackTheSame) {
  Workbook wb = sample();
  Workbook back = readWorkbook(writeXlsx(wb));
  ASSERT_EQ(back.sheets.size(), 2u);
  EXPECT_EQ(back.sheets[0].name, "Values & <more>");
  EXPECT_EQ(back.sheets[1].name, "空");
  EXPECT_TRUE(back.sheets[1].cells.empty());
  const auto& cells = back.sheets[0].cells;
  ASSERT_EQ(cells.size(), wb.sheets[0].cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell &want = wb.sheets[0].cells[i], &got = cells[i];
    EXPECT_EQ(got.row, want.row);
    EXPECT_EQ(got.col, want.col);
    ASSERT_EQ(got.kind, want.kind) << i;
    if (want.kind == CellKind::Number) EXPECT_EQ(got.number, want.number);
    if (want.kind == CellKind::Text) EXPECT_EQ(back.text(got), wb.text(want));
    if (want.kind == CellKind::Boolean) EXPECT_EQ(got.flag, want.flag);
  }
}

TEST(Writer, PackageHoldsTheExpectedPartsAndPlainNumbers) {
  auto pkg = zip::Package::load(writeXlsx(sample()));
  for (const char* part : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                           "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml",
                           "xl/worksheets/sheet2.xml", "xl/sharedStrings.xml", "xl/styles.xml"})
    EXPECT_TRUE(pkg.contains(part)) << part;
  std::string sheet = pkg.readText("xl/worksheets/sheet1.xml");
  // The cells span rows 0 to 2 and columns 0 to 3, so the dimension is A1:D3 even though cells
  // inside it, such as D1, are empty.
  EXPECT_NE(sheet.find("<dimension ref=\"A1:D3\"/>"), std::string::npos);
  EXPECT_NE(sheet.find("<c r=\"A1\"><v>0.1</v></c>"), std::string::npos);  // no style index
  // 123456789012345678 has no exact double; the nearest one is written with the fewest digits that
  // read back to it, which end in 80.
  EXPECT_NE(sheet.find("<c r=\"D3\"><v>123456789012345680</v></c>"), std::string::npos);
  std::string strings = pkg.readText("xl/sharedStrings.xml");
  EXPECT_NE(strings.find("<t xml:space=\"preserve\">  edge  </t>"), std::string::npos);
  // The carriage return and the control byte become _xHHHH_ escapes. The literal _x0041_ gets its
  // leading underscore escaped, so a reader keeps it as typed. The tab is written raw.
  EXPECT_NE(strings.find("tab\tcr_x000D__x005F_x0041__x0001_"), std::string::npos);
}

TEST(Writer, CellsOutOfOrderAreSortedAndTheLastOneAtAPositionWins) {
  Workbook wb;
  Sheet s;
  s.name = "S";
  // Sorting by row puts (0,1)=2 before (1,0). Of the two cells at (1,0), the later value 3
  // replaces 1, which leaves two cells.
  s.cells = {Cell::makeNumber(1, 0, 1), Cell::makeNumber(0, 1, 2), Cell::makeNumber(1, 0, 3)};
  wb.sheets = {s};
  Workbook back = readWorkbook(writeXlsx(wb));
  ASSERT_EQ(back.sheets[0].cells.size(), 2u);
  EXPECT_EQ(back.sheets[0].cells[0].number, 2);
  EXPECT_EQ(back.sheets[0].cells[1].number, 3);
}

TEST(Writer, NonFiniteNumbersBecomeText) {
  Workbook wb;
  Sheet s;
  s.name = "S";
  s.cells = {Cell::makeNumber(0, 0, std::numeric_limits<double>::infinity()),
             Cell::makeNumber(0, 1, -std::numeric_limits<double>::infinity()),
             Cell::makeNumber(0, 2, std::nan(""))};
  wb.sheets = {s};
  Workbook back = readWorkbook(writeXlsx(wb));
  EXPECT_EQ(textAt(back, back.sheets[0], 0, 0), "Infinity");
  EXPECT_EQ(textAt(back, back.sheets[0], 0, 1), "-Infinity");
  EXPECT_EQ(textAt(back, back.sheets[0], 0, 2), "NaN");
}

// Builds sheets with the given names and, when text is non-empty, one text cell at A1 of the first
// sheet, so text needs at least one name. Returns the SheetError message, or "written" when
// writeXlsx accepts the workbook. Other exceptions propagate and fail the test.
std::string refusal(const std::vector<std::string>& names, std::string text = "") {
  Workbook wb;
  for (const auto& n : names) {
    Sheet s;
    s.name = n;
    wb.sheets.push_back(s);
  }
  if (!text.empty()) wb.sheets[0].cells.push_back(Cell::makeText(0, 0, wb.addString(text)));
  try {
    writeXlsx(wb);
  } catch (const SheetError& e) {
    return e.what();
  }
  return "written";
}

TEST(Writer, RefusesWhatAWorkbookCannotHold) {
  const std::string cjk31 = [] {
    std::string s;
    for (int i = 0; i < 31; ++i) s += "表";
    return s;
  }();
  EXPECT_EQ(refusal({cjk31}), "written");  // 31 characters, 93 bytes
  EXPECT_NE(refusal({cjk31 + "x"}).find("longer than 31"), std::string::npos);
  for (const char* bad : {"a\\b", "a/b", "a?b", "a*b", "a[b", "a]b"})
    EXPECT_NE(refusal({bad}).find("not allowed"), std::string::npos) << bad;
  EXPECT_NE(refusal({"Same", "Same"}).find("already present"), std::string::npos);
  EXPECT_EQ(refusal({"Same", "same"}), "written");  // compared with case
  EXPECT_NE(refusal({}).find("at least one sheet"), std::string::npos);
  EXPECT_NE(refusal({""}).find("empty"), std::string::npos);
  // A name is judged once the characters it cannot hold are dropped.
  EXPECT_NE(refusal({"\x01\t"}).find("empty"), std::string::npos);
  // The control byte is dropped, so the second name becomes "Same" and collides with the first.
  EXPECT_NE(refusal({"Same", "Sa\x01me"}).find("already present"), std::string::npos);
  // Thirty-one characters remain once the control byte is dropped, which is within the limit.
  EXPECT_EQ(refusal({std::string(31, 'x') + "\x01"}), "written");
  EXPECT_EQ(refusal({"S"}, std::string(32767, 'y')), "written");
  EXPECT_NE(refusal({"S"}, std::string(32768, 'y')).find("longer than 32767"), std::string::npos);
  std::string emoji;  // 16384 characters outside the BMP: 32768 UTF-16 units
  for (int i = 0; i < 16384; ++i) emoji += "😀";
  EXPECT_NE(refusal({"S"}, emoji).find("longer than 32767"), std::string::npos);
}

// The characters XML cannot carry leave sheet names and stay in cell texts as escapes;
// either way no part holds them and the package reads back.
TEST(Writer, CharactersXmlCannotCarryAreNeverWritten) {
  const std::string forbidden =
      "\x01\x0B\x0C\x1F\xEF\xBF\xBE\xEF\xBF\xBF\xED\xA0\x80\xFF";  // C0, U+FFFE/F, surrogate, stray
  Workbook wb;
  Sheet s;
  s.name = "Q" + forbidden + "1\t\r\n表";
  s.cells = {Cell::makeText(0, 0, wb.addString("a" + forbidden + "b"))};
  wb.sheets = {s};
  const auto bytes = writeXlsx(wb);
  auto pkg = zip::Package::load(bytes);
  for (const char* part : {"xl/workbook.xml", "xl/sharedStrings.xml"}) {
    const std::string text = pkg.readText(part);
    EXPECT_EQ(xml::safeText(text), text) << part;
  }
  Workbook back = readWorkbook(bytes);
  ASSERT_EQ(back.sheets.size(), 1u);
  // Every forbidden character, and the tab, carriage return and line feed, is dropped from the
  // sheet name, which leaves Q1表.
  EXPECT_EQ(back.sheets[0].name, "Q1表");
  // Each byte of the surrogate and the stray byte read back as U+FFFD.
  const std::string bad = "\xEF\xBF\xBD";
  // In the cell text, the C0 controls and U+FFFE/U+FFFF come back as written through their
  // escapes; only bytes that are not valid UTF-8 are replaced.
  EXPECT_EQ(textAt(back, back.sheets[0], 0, 0),
            "a\x01\x0B\x0C\x1F\xEF\xBF\xBE\xEF\xBF\xBF" + bad + bad + bad + bad + "b");
}

TEST(NumberText, ShortestRoundTripForm) {
  // Each value is written in its shortest round-trip form, and that text must parse back to the
  // same value. Plain notation holds from 1e-6 up to 1e20, while 1e-7 and 1e21 switch to an
  // exponent. Negative zero prints as 0, which compares equal to it.
  const std::pair<double, const char*> cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {42, "42"},
      {-7, "-7"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {-2.5e-7, "-2.5e-7"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {123456789012345678.0, "123456789012345680"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.000123, "0.000123"},
      {12.34, "12.34"},
      {-0.07, "-0.07"},
      {1234.5678, "1234.5678"},
      {0.3, "0.3"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(text::shortestNumberText(value), text);
    EXPECT_EQ(text::parseNumber(text), value) << text;
  }
  // These are forms a reader may meet but this writer never emits: an upper-case E with a
  // zero-padded exponent, missing integer or fraction digits, and trailing zeros. 9007199254740993
  // is 2^53 + 1, which no double holds, so it rounds to 2^53.
  const std::pair<const char*, double> parsed[] = {
      {"-1.5E-007", -1.5e-7},
      {"-.5", -0.5},
      {"1.", 1},
      {"12.50", 12.5},
      {"0.000", 0},
      {"123456789.123456789", 123456789.123456789},
      {"9007199254740993", 9007199254740992.0},
  };
  for (const auto& [text, value] : parsed) EXPECT_EQ(text::parseNumber(text), value) << text;
  // parseNumber gives an empty optional for empty text, words, infinities, NaN, hex and a comma
  // decimal separator.
  for (const char* bad : {"", "abc", "inf", "0x10", "1,5", "nan"})
    EXPECT_FALSE(text::parseNumber(bad)) << bad;
}

TEST(NumberText, RandomDoublesReadBackExactly) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    double value;
    // Odd rounds take arbitrary bit patterns, reaching subnormals and extreme exponents, and skip
    // infinities and NaN. Even rounds divide an integer in [-1e9, 1e9) by a power of ten from 10^0
    // to 10^8.
    if (i % 2) {
      uint64_t bits = random();
      std::memcpy(&value, &bits, 8);
      if (!std::isfinite(value)) continue;
    } else {  // a few decimals, as workbooks mostly hold
      value = double(int64_t(random() % 2000000000) - 1000000000) / std::pow(10, int(random() % 9));
    }
    std::string text = text::shortestNumberText(value);
    auto back = text::parseNumber(text);
    ASSERT_TRUE(back) << text;
    ASSERT_EQ(*back, value == 0 ? 0.0 : value) << text;
    // Long forms such as -1.7976931348623157e+308, at 24 characters, stay within 25.
    ASSERT_LE(text.size(), 25u) << text;
  }
}

TEST(PageBuffer, CarriesWorkbooksBothWays) {
  Workbook wb = sample();
  wb.sheets[0].cells.push_back(Cell::makeError(4, 4, ErrorCode::Null));
  wb.date1904 = true;
  auto buffer = encodePageBuffer(wb);
  Workbook back = decodePageBuffer(buffer);
  EXPECT_TRUE(back.date1904);
  ASSERT_EQ(back.sheets.size(), 2u);
  EXPECT_EQ(back.sheets[1].name, "空");
  ASSERT_EQ(back.sheets[0].cells.size(), wb.sheets[0].cells.size());
  EXPECT_EQ(back.sheets[0].cells.back().kind, CellKind::Error);
  EXPECT_EQ(textAt(back, back.sheets[0], 1, 2), "tab\tcr\r_x0041_\x01");
  // Every truncation is refused cleanly.
  for (size_t size = 0; size < buffer.size(); ++size) {
    try {
      decodePageBuffer(std::span(buffer.data(), size));
    } catch (const SheetError&) {
    }
  }
}

}  // namespace
}  // namespace orvane::sheet
