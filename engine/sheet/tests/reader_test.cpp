// Reading real workbooks (LibreOffice, SheetJS), hand-made BIFF records and damaged input.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <variant>

#include "containers/compound_file.h"
#include "containers/zip_package.h"
#include "sheet/biff_reader.h"
#include "sheet/read_workbook.h"
#include "sheet/xlsx_reader.h"

namespace orvane::sheet {
namespace {

// Reads a whole fixture file from the sheet folder; a missing file records a failure and the test
// goes on with what was read.
std::vector<uint8_t> fixture(const std::string& name) {
  std::ifstream in(std::string(ORVANE_FIXTURES_DIR) + "/sheet/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A cell value as the tests spell it.
struct Err {
  // Wrapping the error code gives errors a variant alternative of their own, with defaulted
  // equality so EXPECT_EQ can compare.
  ErrorCode code;
  bool operator==(const Err&) const = default;
};
using V = std::variant<std::monostate, double, std::string, bool, Err>;

// Cells with a value; blank cells kept for their style are left out.
std::map<std::string, V> cellsOf(const Workbook& wb, const Sheet& sheet) {
  // Text comes from the workbook by cell, a boolean is any non-zero flag, and an error's flag is
  // cast to its ErrorCode. A later cell with the same A1 name overwrites an earlier one.
  std::map<std::string, V> out;
  for (const Cell& c : sheet.cells) {
    if (c.kind == CellKind::Blank) continue;
    V v;
    switch (c.kind) {
      case CellKind::Number:
        v = c.number;
        break;
      case CellKind::Text:
        v = std::string(wb.text(c));
        break;
      case CellKind::Boolean:
        v = c.flag != 0;
        break;
      case CellKind::Error:
        v = Err{static_cast<ErrorCode>(c.flag)};
        break;
      case CellKind::Blank:
        break;
    }
    out[cellName(c.row, c.col)] = v;
  }
  return out;
}

// An empty optional prints as "none", anything else as first and last cell joined by a colon, such
// as "C5:F9".
std::string rangeText(const std::optional<Range>& r) {
  return r ? cellName(r->firstRow, r->firstCol) + ":" + cellName(r->lastRow, r->lastCol) : "none";
}

// Takes the bytes by value and moves them into readWorkbook; any std::exception's message is
// returned, "no failure" when reading succeeds.
std::string messageOf(std::vector<uint8_t> bytes) {
  try {
    readWorkbook(std::move(bytes));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

class LibreOfficeWorkbook : public testing::TestWithParam<const char*> {};

TEST_P(LibreOfficeWorkbook, ReadsSheetsRangesAndStoredValues) {
  Workbook wb = readWorkbook(fixture(GetParam()));
  ASSERT_EQ(wb.sheets.size(), 3u);
  EXPECT_EQ(wb.sheets[0].name, "Data");
  EXPECT_EQ(wb.sheets[1].name, "Second");
  EXPECT_EQ(wb.sheets[2].name, "Empty");
  EXPECT_FALSE(wb.date1904);
  EXPECT_EQ(rangeText(usedRange(wb.sheets[0])), "C5:F9");
  EXPECT_EQ(rangeText(usedRange(wb.sheets[1])), "A1:B2");
  // The Empty sheet has no used range at all.
  EXPECT_EQ(rangeText(usedRange(wb.sheets[2])), "none");

  auto cells = cellsOf(wb, wb.sheets[0]);
  const std::map<std::string, V> expected{
      {"C5", "text"},
      {"D5", 42.0},
      {"E5", 45352.0},
      {"F5", true},
      {"C6", Err{ErrorCode::Div0}},
      {"D6", Err{ErrorCode::NA}},
      {"F6", 42.0},
      {"C7", "bold and plain"},
      {"D7", 0.1},
      {"E7", -1.5e-7},
      {"F7", 0.25},
      {"C8", "  padded  "},
      {"D8", ""},
      {"E8", 1.0},
      {"C9", "中文"},
      {"E9", 123456789012345.0},
      {"F9", "last"},
  };
  // cells[ref] inserts an empty monostate for a missing cell, so a cell that was not read fails as
  // unequal instead of throwing.
  for (const auto& [ref, value] : expected) EXPECT_EQ(cells[ref], value) << ref;
  // D9 is not among the expected keys, so the loop has not inserted it and contains checks that
  // the file gave it no value.
  EXPECT_FALSE(cells.contains("D9"));
}
INSTANTIATE_TEST_SUITE_P(Fixtures, LibreOfficeWorkbook,
                         testing::Values("xlsx/libreoffice.xlsx", "xls/libreoffice.xls"));

// SheetJS writes BIFF5 texts in Windows-1252, so that fixture's second sheet has a Latin name.
class SheetJsWorkbook : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(SheetJsWorkbook, ReadsErrorsBooleansAndFormulaResults) {
  Workbook wb = readWorkbook(fixture(GetParam().first));
  ASSERT_EQ(wb.sheets.size(), 2u);
  EXPECT_EQ(wb.sheets[1].name, GetParam().second);
  EXPECT_EQ(rangeText(usedRange(wb.sheets[0])), "B2:E4");
  auto cells = cellsOf(wb, wb.sheets[0]);
  const std::map<std::string, V> expected{
      {"B2", "name"},
      {"C2", 3.25},
      {"D2", false},
      {"E2", Err{ErrorCode::Null}},
      {"B3", Err{ErrorCode::Div0}},
      {"C3", 84.0},
      {"D3", "joined"},
      {"E3", 1e21},
      {"B4", " lead and trail "},
      {"C4", -0.000123},
      {"E4", true},
  };
  for (const auto& [ref, value] : expected) EXPECT_EQ(cells[ref], value) << ref;
}
INSTANTIATE_TEST_SUITE_P(Fixtures, SheetJsWorkbook,
                         testing::Values(std::pair{"xlsx/sheetjs.xlsx", "第二"},
                                         std::pair{"xls/sheetjs.xls", "第二"},
                                         std::pair{"xls/sheetjs-biff5.xls", "Second"}));

TEST(DateSystem, The1904SystemIsFlaggedAndSerialsStayAsStored) {
  for (const char* name : {"xlsx/libreoffice-1904.xlsx", "xls/libreoffice-1904.xls",
                           "xlsx/sheetjs-1904.xlsx", "xls/sheetjs-1904.xls"}) {
    Workbook wb = readWorkbook(fixture(name));
    EXPECT_TRUE(wb.date1904) << name;
    // Each 1904 fixture holds exactly one cell, so cells[0] is that cell.
    ASSERT_EQ(wb.sheets[0].cells.size(), 1u) << name;
    EXPECT_EQ(wb.sheets[0].cells[0].number, 43890) << name;  // 2024-03-01 counted from 1904
  }
}

TEST(Biff, ReadsStringsSplitOverContinueRecordsByLibreOffice) {
  Workbook wb = readWorkbook(fixture("xls/libreoffice-long-text.xls"));
  auto cells = cellsOf(wb, wb.sheets[0]);
  std::string expected;
  // The expected text is 3000 copies of 表 followed by 1000 of abc, which the file splits across
  // CONTINUE records.
  for (int i = 0; i < 3000; ++i) expected += "表";
  for (int i = 0; i < 1000; ++i) expected += "abc";
  EXPECT_EQ(cells["A1"], V(expected));
  EXPECT_EQ(cells["A3"], V("row 2 " + std::string(2000, 'x')));
}

TEST(Biff, ReadsEveryValueRecordAndSkipsChartSheets) {
  Workbook wb = readWorkbook(fixture("xls/crafted-records.xls"));
  ASSERT_EQ(wb.sheets.size(), 1u);  // the chart sheet is left out
  EXPECT_EQ(wb.sheets[0].name, "Strings");
  // The range reaches D9 from the cells in A9 to D9 and D1 to D2.
  EXPECT_EQ(rangeText(usedRange(wb.sheets[0])), "A1:D9");
  auto cells = cellsOf(wb, wb.sheets[0]);
  std::string split;
  for (int i = 0; i < 4000; ++i) split += "表";
  for (int i = 0; i < 1000; ++i) split += "abc";
  const std::map<std::string, V> expected{
      {"A1", split},
      {"A2", "after the split"},
      {"A3", "plain label"},
      {"A4", 12.34},
      {"A5", "公式 result"},
      {"A6", true},
      {"A7", Err{ErrorCode::Null}},
      {"A8", ""},
      {"A9", 1.0},
      {"B9", -2.0},
      {"C9", 0.5},
      {"D1", false},
      {"D2", Err{ErrorCode::Div0}},
  };
  // Checking the count as well means the file yields no value cells beyond these thirteen.
  EXPECT_EQ(cells.size(), expected.size());
  for (const auto& [ref, value] : expected) EXPECT_EQ(cells[ref], value) << ref;
}

TEST(Biff5, ReadsEveryValueRecordInTheWorkbooksCodePage) {
  Workbook wb = readWorkbook(fixture("xls/biff5-records.xls"));
  // This BIFF5 fixture is flagged for the 1904 date system.
  EXPECT_TRUE(wb.date1904);
  ASSERT_EQ(wb.sheets.size(), 2u);
  EXPECT_EQ(wb.sheets[0].name, "Werte ÄÖü€");
  EXPECT_EQ(wb.sheets[1].name, "Zweite");
  // recordedRange, the range the file records, is compared here instead of usedRange.
  EXPECT_EQ(rangeText(wb.sheets[0].recordedRange), "B2:F6");
  auto cells = cellsOf(wb, wb.sheets[0]);
  const std::map<std::string, V> expected{
      {"B2", "Grüße € “quoted”"},
      {"C2", "rich ÿ text"},  // RSTRING: the runs after the text are left out
      {"D2", 3.25},
      {"E2", 12.34},
      {"B3", 1.0},
      {"C3", -2.0},
      {"D3", 0.5},
      {"E3", true},
      {"F3", Err{ErrorCode::NA}},
      {"B4", 84.0},
      {"C4", "joined ü"},
      {"D4", false},
      {"E4", Err{ErrorCode::Div0}},
      {"F4", ""},
      {"B6", "a\uFFFDb"},  // 0x81 has no character in Windows-1252
  };
  EXPECT_EQ(cells.size(), expected.size());  // BLANK and MULBLANK give no values
  for (const auto& [ref, value] : expected) EXPECT_EQ(cells[ref], value) << ref;
  // The second sheet is read as well, with its one number in A1.
  EXPECT_EQ(cellsOf(wb, wb.sheets[1])["A1"], V(7.0));
}

// texts holds three entries for A1 to A3; A4 is checked separately for every fixture.
struct CodePageCase {
  const char* file;
  const char* sheet;
  std::vector<std::string> texts;  // A1 LABEL, A2 RSTRING, A3 formula text, A4 cut short
};
class Biff5CodePage : public testing::TestWithParam<CodePageCase> {};

TEST_P(Biff5CodePage, DecodesNamesLabelsRichAndFormulaTexts) {
  Workbook wb = readWorkbook(fixture(GetParam().file));
  ASSERT_EQ(wb.sheets.size(), 1u);
  EXPECT_EQ(wb.sheets[0].name, GetParam().sheet);
  auto cells = cellsOf(wb, wb.sheets[0]);
  for (size_t i = 0; i < GetParam().texts.size(); ++i) {
    EXPECT_EQ(cells["A" + std::to_string(i + 1)], V(GetParam().texts[i])) << i;
  }
  EXPECT_EQ(cells["A4"], V("abc\uFFFD"));  // a lead byte without its trail
}
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Biff5CodePage,
    testing::Values(
        CodePageCase{
            "xls/biff5-cp936.xls", "数据表", {"简体中文 GBK 测试", "富文本 rich", "公式结果"}},
        CodePageCase{"xls/biff5-cp950.xls", "資料表", {"繁體中文 測試", "豐富 rich", "公式結果"}},
        CodePageCase{
            "xls/biff5-cp932.xls", "データ", {"日本語ﾃｽﾄ テスト", "リッチ rich", "数式の結果"}},
        CodePageCase{"xls/biff5-cp949.xls", "데이터", {"한국어 시험", "서식 rich", "수식 결과"}}));

// Every third prefix length of each stream, from 0 upwards, is parsed; a SheetError is accepted,
// and any other exception ends the test with an error.
TEST(Biff, TruncatedStreamsNeverReadPastTheirEnd) {
  for (auto [name, streamName] :
       {std::pair{"xls/crafted-records.xls", "Workbook"},
        std::pair{"xls/biff5-records.xls", "Book"}, std::pair{"xls/biff5-cp932.xls", "Book"}}) {
    auto file = cfb::CompoundFile::open(fixture(name));
    // findStream's result is dereferenced, so the named stream must exist in each fixture.
    auto stream = *file.findStream(streamName);
    for (size_t size = 0; size < stream.size(); size += 3) {
      std::span<const uint8_t> prefix(stream.data(), size);
      try {
        readBiffStream(prefix);
      } catch (const SheetError&) {
      }
    }
  }
}

// A BIFF8 stream from records: type, then payload bytes.
std::vector<uint8_t> biff(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& records) {
  // Each record is a 16-bit type and a 16-bit payload size, both little-endian, then the payload,
  // so payloads must stay under 65536 bytes.
  std::vector<uint8_t> out;
  for (const auto& [type, data] : records) {
    out.insert(out.end(), {uint8_t(type), uint8_t(type >> 8), uint8_t(data.size()),
                           uint8_t(data.size() >> 8)});
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

// Only SheetError is caught; any other exception escapes and fails the test.
std::string biffMessage(const std::vector<uint8_t>& stream) {
  try {
    readBiffStream(stream);
  } catch (const SheetError& e) {
    return e.what();
  }
  return "no failure";
}

TEST(Biff, RefusesOlderVersionsAndSheetsThatPointIntoEachOther) {
  // The first two payload bytes, 0x0600 read little-endian, sit where the loop below writes the
  // versions 0x0000 and 0x0400.
  const std::vector<uint8_t> bof8{0x00, 0x06, 0x05, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (auto [type, version] : {std::pair{0x0409, 0x0000}, std::pair{0x0809, 0x0400}}) {
    EXPECT_NE(
        biffMessage(biff({{uint16_t(type), {uint8_t(version), uint8_t(version >> 8), 0x10, 0}},
                          {0x000A, {}}}))
            .find("only BIFF5 and BIFF8"),
        std::string::npos);
  }
  // Four bytes that form no record stream get the "Not a legacy workbook" message.
  EXPECT_NE(biffMessage({'n', 'o', 'p', 'e'}).find("Not a legacy workbook"), std::string::npos);

  // Many sheets all pointing at one substream: refused rather than read again and again.
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> records{{0x0809, bof8}};
  const size_t sheets = 2000;
  // The BOF takes 4 header plus 16 payload bytes, each BOUNDSHEET 4 plus 9, the EOF 4, so sheetAt
  // = 20 + 2000 * 13 + 4 = 26024, where the second BOF starts.
  const uint32_t sheetAt = uint32_t(20 + sheets * 13 + 4);
  for (size_t i = 0; i < sheets; ++i)
    records.push_back({0x0085, {uint8_t(sheetAt), uint8_t(sheetAt >> 8), 0, 0, 0, 0, 1, 0, 'S'}});
  records.push_back({0x000A, {}});
  records.push_back({0x0809, bof8});
  // 2000 zero-filled records give the shared substream bulk, so reading it once for each of the
  // 2000 sheets would mean four million records.
  for (int i = 0; i < 2000; ++i) records.push_back({0x0203, std::vector<uint8_t>(14, 0)});
  records.push_back({0x000A, {}});
  auto stream = biff(records);
  ASSERT_EQ(stream[sheetAt], 0x09);  // the offset names the sheet's BOF
  // The reader must report overlapping substreams instead of reading the same one 2000 times.
  EXPECT_NE(biffMessage(stream).find("overlap"), std::string::npos);
}

TEST(Biff, FrozenPaneFromWindowAndPaneRecords) {
  const std::vector<uint8_t> globals{0x00, 0x06, 0x05, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> sheetBof{0x00, 0x06, 0x10, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t sheetAt = 20 + 13 + 4;  // after BOF, BOUNDSHEET and EOF
  // Builds the same stream for any window flags; only their low byte reaches the WINDOW2 payload,
  // so 0x108 stores 0x08 and 0x100 stores 0.
  auto stream = [&](uint16_t windowFlags) {
    std::vector<uint8_t> window2(18, 0), number(14, 0);
    window2[0] = uint8_t(windowFlags);
    number[0] = 5;  // A6
    // Split after column A and row 2; the scrolling part starts at B3.
    const std::vector<uint8_t> pane{1, 0, 2, 0, 2, 0, 1, 0, 0, 0};
    return biff({{0x0809, globals},
                 {0x0085, {sheetAt, 0, 0, 0, 0, 0, 1, 0, 'S'}},
                 {0x000A, {}},
                 {0x0809, sheetBof},
                 {0x0203, number},
                 {0x023E, window2},
                 {0x0041, pane},
                 {0x000A, {}}});
  };
  // With 0x08 stored, the PANE becomes a frozen pane of 2 rows and 1 column whose scrolling part
  // starts at row 2, column 1.
  const Workbook frozen = readBiffStream(stream(0x08 | 0x100));
  ASSERT_TRUE(frozen.sheets.at(0).frozen);
  EXPECT_EQ(frozen.sheets[0].frozen->rows, 2u);
  EXPECT_EQ(frozen.sheets[0].frozen->cols, 1u);
  EXPECT_EQ(frozen.sheets[0].frozen->topLeft, (CellRef{2, 1}));
  // Without the frozen flag the same PANE is a movable split.
  EXPECT_FALSE(readBiffStream(stream(0x100)).sheets.at(0).frozen);
}

TEST(Failures, PasswordProtectionIsReportedExactly) {
  // The message must match exactly for an encrypted package and both file-pass fixtures.
  EXPECT_EQ(messageOf(fixture("protected/encrypted-package.xlsx")), "File is password-protected");
  EXPECT_EQ(messageOf(fixture("protected/filepass.xls")), "File is password-protected");
  EXPECT_EQ(messageOf(fixture("protected/filepass-biff5.xls")), "File is password-protected");
}

TEST(Failures, OtherContentFailsWithAMessage) {
  // Empty input and plain CSV text are not recognised as any workbook format.
  EXPECT_NE(messageOf({}).find("Unrecognised file format"), std::string::npos);
  std::string csv = "a,b\n1,2\n";
  EXPECT_NE(messageOf({csv.begin(), csv.end()}).find("Unrecognised"), std::string::npos);

  zip::Package document;  // a package without a workbook, as a word-processing file
  document.put(
      "_rels/.rels",
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="r" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)");
  document.put("word/document.xml", "<w:document xmlns:w=\"w\"/>");
  // A package whose officeDocument is not a workbook gets its own message.
  EXPECT_NE(messageOf(document.generate(zip::Method::Deflate)).find("Not a workbook"),
            std::string::npos);

  zip::Package binary;  // the binary workbook format in the same kind of package
  binary.put(
      "_rels/.rels",
      R"(<Relationships><Relationship Id="r" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.bin"/></Relationships>)");
  binary.put("xl/workbook.bin", "\x83\x01\x00");
  // The binary workbook is refused by name with an exact message.
  EXPECT_EQ(messageOf(binary.generate(zip::Method::Stored)),
            "Binary workbooks (.xlsb) are not supported");

  auto xlsx = fixture("xlsx/libreoffice.xlsx");
  // Cutting the package after 10 bytes, half way, or 10 bytes before its end must each throw,
  // never read as a workbook.
  for (size_t cut : {size_t(10), xlsx.size() / 2, xlsx.size() - 10}) {
    EXPECT_NE(messageOf({xlsx.begin(), xlsx.begin() + cut}), "no failure") << cut;
  }
}

TEST(Package, WorkbookFoundThroughRelationshipsWithRelativeAndExternalTargets) {
  const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  zip::Package p;
  // The root target starts with a slash, so book.xml is found at data/book.xml.
  p.put(
      "_rels/.rels",
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="a" Type=")" +
          rels + R"(officeDocument" Target="/data/book.xml"/></Relationships>)");
  p.put(
      "data/book.xml",
      R"(<workbook xmlns:r="r"><sheets><sheet name="Gone" r:id="x"/><sheet name="Chart" r:id="c"/><sheet name="Two" r:id="s2"/><sheet name="One &amp; only" r:id="s1"/></sheets></workbook>)");
  // Targets here resolve against data/: sheets/one.xml to data/sheets/one.xml,
  // ./sheets/../sheets/two.xml collapses to data/sheets/two.xml, and ../strings.xml climbs to
  // strings.xml at the package root.
  p.put("data/_rels/book.xml.rels",
        R"(<Relationships><Relationship Id="s1" Type=")" + rels +
            R"(worksheet" Target="sheets/one.xml"/>)" + R"(<Relationship Id="s2" Type=")" + rels +
            R"(worksheet" Target="./sheets/../sheets/two.xml"/>)" +
            R"(<Relationship Id="x" Type=")" + rels +
            R"(worksheet" Target="http://example.com/x.xml" TargetMode="External"/>)" +
            R"(<Relationship Id="c" Type=")" + rels + R"(chartsheet" Target="sheets/one.xml"/>)" +
            R"(<Relationship Id="ss" Type=")" + rels +
            R"(sharedStrings" Target="../strings.xml"/></Relationships>)");
  p.put(
      "data/sheets/one.xml",
      R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData></worksheet>)");
  p.put("data/sheets/two.xml",
        R"(<worksheet><sheetData><row r="1"><c r="A1"><v>2</v></c></row></sheetData></worksheet>)");
  p.put("strings.xml", R"(<sst><si><t>shared</t></si></sst>)");
  Workbook wb = readWorkbook(p.generate(zip::Method::Stored));
  ASSERT_EQ(wb.sheets.size(), 2u);  // the external target and the chart sheet are left out
  // Sheets keep the order of the workbook's sheets list, Two before One, not the order of the
  // relationships.
  EXPECT_EQ(wb.sheets[0].name, "Two");
  EXPECT_EQ(cellsOf(wb, wb.sheets[0])["A1"], V(2.0));
  // The &amp; in the sheet name is unescaped.
  EXPECT_EQ(wb.sheets[1].name, "One & only");
  // The shared string comes from strings.xml, reached through relationship ss.
  EXPECT_EQ(cellsOf(wb, wb.sheets[1])["A1"], V("shared"));
}

// Worksheet parts as other producers write them.
struct PartCase {
  const char* what;
  const char* xml;
  const char* range;
  std::map<std::string, V> cells;
};

class WorksheetPart : public testing::TestWithParam<PartCase> {};

TEST_P(WorksheetPart, Reads) {
  const PartCase& p = GetParam();
  Workbook wb;
  // Two shared strings, so t="s" with index 1 reads shared1 and index 9 finds none and gives no
  // cell.
  wb.strings = {"shared0", "shared1"};
  Sheet sheet;
  parseWorksheet(p.xml, 2, wb, sheet);
  EXPECT_EQ(rangeText(usedRange(sheet)), p.range) << p.what;
  // cellsOf drops blank cells, so the kept formatted A1 of the fifth case compares as an empty map
  // while its range still shows A1:A1.
  EXPECT_EQ(cellsOf(wb, sheet), p.cells) << p.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorksheetPart,
    testing::Values(
        PartCase{
            "prefixed elements, references left out",
            R"(<x:worksheet xmlns:x="m"><x:sheetData><x:row><x:c><x:v>1</x:v></x:c><x:c t="s"><x:v>1</x:v></x:c></x:row><x:row r="3"><x:c r="C3" t="b"><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>)",
            "A1:C3",
            {{"A1", 1.0}, {"B1", "shared1"}, {"C3", true}}},
        PartCase{
            "inline strings: runs joined, phonetic runs left out, escapes undone",
            R"(<worksheet><sheetData><row r="2"><c r="B2" t="inlineStr"><is><r><t>漢</t></r><r><t xml:space="preserve"> &amp;_x000D_x</t></r><rPh sb="0" eb="1"><t>かん</t></rPh></is></c></row></sheetData></worksheet>)",
            "B2:B2",
            {{"B2", "漢 &\rx"}}},
        PartCase{
            "the recorded dimension wins over the cells' rectangle",
            R"(<worksheet><dimension ref="A1:D10"/><sheetData><row r="2"><c r="B2"><v>5</v></c></row></sheetData></worksheet>)",
            "A1:D10",
            {{"B2", 5.0}}},
        PartCase{
            "an absurd dimension gives way to the cells",
            R"(<worksheet><dimension ref="A1:XFD1048576"/><sheetData><row r="2"><c r="B2"><v>5</v></c></row></sheetData></worksheet>)",
            "B2:B2",
            {{"B2", 5.0}}},
        PartCase{
            "a blank formatted cell is kept without value; bad indexes and values are no cells",
            R"(<worksheet><dimension ref="A1"/><sheetData><row r="1"><c r="A1" s="3"/><c r="B1" t="s"><v>9</v></c><c r="C1"><v>abc</v></c><c r="XFE1"><v>1</v></c><c r="D1"/></row></sheetData></worksheet>)",
            "A1:A1",
            {}},
        PartCase{
            "string results, errors and ISO dates",
            R"(<worksheet><sheetData><row r="1"><c r="A1" t="str"><f>A</f><v>r&lt;1</v></c><c r="B1" t="e"><v>#NUM!</v></c><c r="C1" t="d"><v>2024-03-01T12:00:00</v></c></row></sheetData></worksheet>)",
            "A1:C1",
            {{"A1", "r<1"}, {"B1", Err{ErrorCode::Num}}, {"C1", 45352.5}}}));

TEST(SharedStrings, RichRunsJoinedAndPhoneticRunsLeftOut) {
  Workbook wb;
  parseSharedStrings(
      R"(<sst><si><t>plain</t></si><si><r><rPr><b/></rPr><t>bo</t></r><r><t>ld</t></r><rPh><t>ph</t></rPh></si><si><t/></si><si><t><![CDATA[<raw>]]></t></si></sst>)",
      wb);
  // Runs join into "bold", the phonetic rPh run is left out, an empty t gives an empty string, and
  // CDATA content is taken literally.
  EXPECT_EQ(wb.strings, (std::vector<std::string>{"plain", "bold", "", "<raw>"}));
}

}  // namespace
}  // namespace orvane::sheet
