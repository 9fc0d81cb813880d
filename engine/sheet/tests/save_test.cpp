// Saving with cell edits: what an edit stores, an .xlsx patched in its own package, and
// the refusals.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "containers/deflate_splice.h"
#include "containers/little_endian.h"
#include "containers/zip_package.h"
#include "sheet/cell_edits.h"
#include "sheet/deflate_level.h"
#include "sheet/edit_guards.h"
#include "sheet/read_workbook.h"
#include "sheet/save_workbook.h"
#include "sheet/xlsx_patcher.h"
#include "sheet/xml_scanner.h"

namespace orvane::sheet {
namespace {

// Wraps the three fields into a CellEdit so the test tables stay short; the variant holds no value
// (clear), a number, a boolean or a text.
CellEdit edit(std::string sheet, std::string ref,
              std::variant<std::monostate, double, bool, std::string> value) {
  return CellEdit{std::move(sheet), std::move(ref), std::move(value)};
}

TEST(CellEdits, TypedTextIsInterpretedAsASpreadsheetDoes) {
  using K = TypedValue::Kind;
  // `number` also gives the expected boolean, where nonzero means true. `text` is the expected
  // text, or the formula without its leading '=', and it labels a failing case.
  struct {
    std::variant<std::monostate, double, bool, std::string> value;
    K kind;
    double number;
    const char* text;
  } cases[] = {
      {std::string("42"), K::Number, 42, ""},
      {std::string(" -1.5e3 "), K::Number, -1500, ""},
      {std::string("12.5%"), K::Number, 0.125, ""},
      {std::string(".5"), K::Number, 0.5, ""},
      {std::string("1e"), K::Text, 0, "1e"},
      {std::string("0x10"), K::Text, 0, "0x10"},
      {std::string("1e999"), K::Text, 0, "1e999"},
      {std::string("TrUe"), K::Boolean, 1, ""},
      {std::string("false"), K::Boolean, 0, ""},
      {std::string("=SUM(A1:A3)"), K::Formula, 0, "SUM(A1:A3)"},
      {std::string("="), K::Text, 0, "="},
      {std::string(" "), K::Text, 0, " "},
      {std::string(""), K::Clear, 0, ""},
      {std::monostate{}, K::Clear, 0, ""},
      {7.25, K::Number, 7.25, ""},
      {true, K::Boolean, 1, ""},
  };
  // Only the field that matches the expected kind is compared, so a Clear case checks its kind
  // alone. Worked examples: " -1.5e3 " loses its spaces and reads as -1500, and "12.5%" is 12.5 /
  // 100 = 0.125. "1e999" overflows a double and stays text, and a lone "=" is text, not an empty
  // formula.
  for (const auto& c : cases) {
    const TypedValue v = interpretEdit(CellEdit{"S", "A1", c.value});
    EXPECT_EQ(v.kind, c.kind) << c.text;
    if (c.kind == K::Number) EXPECT_DOUBLE_EQ(v.number, c.number);
    if (c.kind == K::Boolean) EXPECT_EQ(v.boolean, c.number != 0);
    if (c.kind == K::Text || c.kind == K::Formula) EXPECT_EQ(v.text, c.text);
  }
}

// Each string fails in a different way: it is cut off, is an object rather than a list, has no
// sheet, names cell A0, or has a list as its value.
TEST(CellEdits, MalformedJsonIsRefusedWithAMessage) {
  const char* bad[] = {
      "[{\"sheet\":\"S\",\"ref\":\"A1\"",    // truncated
      "{\"sheet\":\"S\"}",                   // not a list
      "[{\"ref\":\"A1\",\"value\":1}]",      // no sheet
      "[{\"sheet\":\"S\",\"ref\":\"A0\"}]",  // no such cell
      "[{\"sheet\":\"S\",\"ref\":\"A1\",\"value\":[1]}]",
  };
  // The JSON is streamed into the failure message, so it shows which input was wrongly accepted.
  for (const char* json : bad) EXPECT_THROW(parseCellEdits(json), SheetError) << json;
  // A valid list keeps a non-ASCII sheet name as given, and a JSON null becomes the empty
  // alternative, meaning clear.
  auto edits = parseCellEdits(
      R"([{"sheet":"数据","ref":"B7","value":"x"},{"sheet":"S","ref":"C1","value":null}])");
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0].sheet, "数据");
  EXPECT_EQ(std::get<std::string>(edits[0].value), "x");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(edits[1].value));
}

// Each entry's stored (compressed) bytes, read from the central directory.
std::map<std::string, std::vector<uint8_t>> storedEntries(const std::vector<uint8_t>& zip) {
  std::map<std::string, std::vector<uint8_t>> out;
  const std::span<const uint8_t> b(zip);
  // The end-of-central-directory record is at least 22 bytes long. The scan starts where the
  // record would begin if the archive had no comment and steps back until it finds the record's
  // signature. The archive is assumed to be at least 22 bytes.
  size_t end = zip.size() - 22;
  while (le::u32(b, end) != 0x06054b50) --end;
  // Offset 16 of that record gives where the central directory starts, and offset 10 gives the
  // total number of entries.
  size_t at = le::u32(b, end + 16);
  for (uint16_t i = 0, n = le::u16(b, end + 10); i < n; ++i) {
    // In each central header, offset 20 holds the compressed size, 28 the name length, and 42 the
    // offset of the entry's local header.
    const size_t size = le::u32(b, at + 20), nameLen = le::u16(b, at + 28);
    const size_t local = le::u32(b, at + 42);
    std::string name(reinterpret_cast<const char*>(&zip[at + 46]), nameLen);
    // The data starts after the 30-byte local header and the local name and extra field. The local
    // lengths are read on their own because they may differ from the central ones.
    const size_t data = local + 30 + le::u16(b, local + 26) + le::u16(b, local + 28);
    // The bytes are kept compressed, so equal maps show that a part kept its exact compressed
    // form, not merely the same text.
    out[name].assign(zip.begin() + long(data), zip.begin() + long(data + size));
    // The next central header follows the fixed 46 bytes, the name, the extra field and the
    // comment.
    at += 46 + nameLen + le::u16(b, at + 30) + le::u16(b, at + 32);
  }
  return out;
}

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";

// A workbook as a spreadsheet application writes it: styles, shared strings, a filled
// formula (shared), a calculation chain, and a second sheet.
std::vector<uint8_t> samplePackage(bool withSharedStrings, const std::string& prefix = "") {
  // With a prefix, every SpreadsheetML element in the workbook and sheets is written as "x:name"
  // under an "xmlns:x" declaration, so the patcher must match elements by namespace and not by
  // bare name.
  const std::string p = prefix.empty() ? "" : prefix + ":";
  const std::string ns = prefix.empty() ? std::string(" xmlns=\"") + kMain + "\""
                                        : " xmlns:" + prefix + "=\"" + kMain + "\"";
  zip::Package pkg;
  std::string types =
      R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
      R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
      R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
      R"(<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>)";
  // The shared-strings part is declared only when it exists, so a package without one can show
  // that saving adds the part.
  if (withSharedStrings)
    types +=
        R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)";
  types += "</Types>";
  pkg.put("[Content_Types].xml", types);
  pkg.put("_rels/.rels", std::string("<Relationships xmlns=\"") + kPkgRel +
                             "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                             "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  // The first sheet's name is stored escaped as "A &amp; B", while the edits name it decoded as "A
  // & B".
  pkg.put("xl/workbook.xml", "<" + p + "workbook" + ns + " xmlns:r=\"" + kRel + "\"><" + p +
                                 "sheets><" + p +
                                 "sheet name=\"A &amp; B\" sheetId=\"1\" r:id=\"rId1\"/><" + p +
                                 "sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/></" + p +
                                 "sheets><" + p + "calcPr calcId=\"191029\"/></" + p + "workbook>");
  // rId1 targets its sheet by a path relative to xl/, and rId2 by an absolute package path, so
  // both forms must resolve.
  std::string rels = std::string("<Relationships xmlns=\"") + kPkgRel + "\">" +
                     "<Relationship Id=\"rId1\" Type=\"" + kRel +
                     "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                     "<Relationship Id=\"rId2\" Type=\"" +
                     kRel +
                     "/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
                     "<Relationship Id=\"rId3\" Type=\"" +
                     kRel + "/calcChain\" Target=\"calcChain.xml\"/>";
  if (withSharedStrings)
    rels += std::string("<Relationship Id=\"rId4\" Type=\"") + kRel +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  pkg.put("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
  const std::string c = "<" + p + "c", cEnd = "</" + p + "c>", v = "<" + p + "v>",
                    vEnd = "</" + p + "v>", row = "<" + p + "row", rowEnd = "</" + p + "row>";
  // A1 holds "old" either as shared string 0 or as an inline string.
  std::string a1 = withSharedStrings ? c + " r=\"A1\" s=\"1\" t=\"s\">" + v + "0" + vEnd + cEnd
                                     : c + " r=\"A1\" s=\"1\" t=\"inlineStr\"><" + p + "is><" + p +
                                           "t>old</" + p + "t></" + p + "is>" + cEnd;
  // Columns D to F carry style 2. C1 is the master of a shared formula over C1:C3, with an escaped
  // & and quotes, and C2 and C3 follow it. The third row and its cells have no r attribute, so
  // their place is implied: row 3, cells A3 to C3. The merge at A7:B7 lies outside any data.
  pkg.put("xl/worksheets/sheet1.xml",
          "<?xml version=\"1.0\"?>\n<" + p + "worksheet" + ns + "><" + p +
              "dimension ref=\"A1:C3\"/><" + p + "cols><" + p +
              "col min=\"4\" max=\"6\" width=\"12\" style=\"2\" customWidth=\"1\"/></" + p +
              "cols><" + p + "sheetData>" + row + " r=\"1\" spans=\"1:3\">" + a1 + c +
              " r=\"B1\">" + v + "5" + vEnd + cEnd + c + " r=\"C1\"><" + p +
              "f t=\"shared\" ref=\"C1:C3\" si=\"0\">B1*2&amp;\"x\"</" + p + "f>" + v + "10" +
              vEnd + cEnd + rowEnd + row + " r=\"2\">" + c + " r=\"B2\">" + v + "6" + vEnd + cEnd +
              c + " r=\"C2\"><" + p + "f t=\"shared\" si=\"0\"/>" + v + "12" + vEnd + cEnd +
              rowEnd + row + ">" + c + ">" + v + "1" + vEnd + cEnd + c + ">" + v + "7" + vEnd +
              cEnd + c + "><" + p + "f t=\"shared\" si=\"0\"/>" + v + "14" + vEnd + cEnd + rowEnd +
              "</" + p + "sheetData><" + p + "mergeCells count=\"1\"><" + p +
              "mergeCell ref=\"A7:B7\"/></" + p + "mergeCells></" + p + "worksheet>");
  pkg.put("xl/worksheets/sheet2.xml",
          "<" + p + "worksheet" + ns + "><" + p + "sheetData/></" + p + "worksheet>");
  // The calculation chain lists the three formula cells, so it goes stale once a formula changes.
  pkg.put("xl/calcChain.xml", std::string("<calcChain xmlns=\"") + kMain +
                                  "\"><c r=\"C1\" i=\"1\"/><c r=\"C2\"/><c r=\"C3\"/></calcChain>");
  if (withSharedStrings)
    pkg.put("xl/sharedStrings.xml",
            std::string("<sst xmlns=\"") + kMain +
                "\" count=\"1\" uniqueCount=\"1\"><si><t>old</t></si></sst>");
  return pkg.generate(zip::Method::Deflate);
}

// Later edits of the same cell replace earlier ones. E5 lies outside the dimension and in no
// existing row. D2 is a new cell in a styled column, and its text needs XML escaping.
const std::vector<CellEdit> kEdits = {
    edit("A & B", "A1", std::string("first")),
    edit("A & B", "C1", std::string("=B1+100")),  // the shared formula's first cell
    edit("A & B", "B2", std::string("")),
    edit("A & B", "E5", 42.0),
    edit("A & B", "D2", std::string("<new> & \"text\"")),
    edit("A & B", "A1", std::string("new text")),  // the later edit wins
};

TEST(XlsxPatch, OnlyTheEditedCellsChange) {
  // The same edits run on an unprefixed and on a prefixed package.
  for (const std::string prefix : {"", "x"}) {
    SCOPED_TRACE("prefix " + prefix);
    const auto original = samplePackage(true, prefix);
    const auto saved = saveWorkbookWithEdits(original, kEdits);
    const auto before = storedEntries(original), after = storedEntries(saved);
    // Untouched parts keep their compressed bytes; the calculation chain is gone.
    for (const char* part : {"_rels/.rels", "xl/worksheets/sheet2.xml"})
      EXPECT_EQ(before.at(part), after.at(part)) << part;
    // Editing C1's formula removes the chain along with its relationship and content-type entry.
    // It also adds fullCalcOnLoad next to the existing calcId.
    EXPECT_FALSE(after.count("xl/calcChain.xml"));

    auto pkg = zip::Package::load(saved);
    EXPECT_EQ(pkg.readText("xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
    EXPECT_EQ(pkg.readText("[Content_Types].xml").find("calcChain"), std::string::npos);
    EXPECT_NE(pkg.readText("xl/workbook.xml").find("calcId=\"191029\" fullCalcOnLoad=\"1\""),
              std::string::npos);
    const std::string p = prefix.empty() ? "" : prefix + ":";
    const std::string sheet = pkg.readText("xl/worksheets/sheet1.xml");
    // The dimension grows from A1:C3 to A1:E5 to take in E5. A1 keeps style 1 and points to shared
    // string 1, because "old" is string 0 and "first" was replaced before any string was added. D2
    // then gets string 2. C1 now has a formula and no cached value.
    for (const std::string want : {
             "<" + p + "dimension ref=\"A1:E5\"/>",
             "<" + p + "row r=\"1\">",  // the span hint dropped
             "<" + p + "c r=\"A1\" s=\"1\" t=\"s\"><" + p + "v>1</" + p + "v>",
             "<" + p + "c r=\"C1\"><" + p + "f>B1+100</" + p + "f></" + p + "c>",
             // The rest of the filled formula keeps its formula, moved to each cell.
             "<" + p + "c r=\"C2\"><" + p + "f>B2*2&amp;&quot;x&quot;</" + p + "f><" + p + "v>12",
             "<" + p + "f>B3*2&amp;&quot;x&quot;</" + p + "f><" + p + "v>14",
             // A new cell in a styled column takes the column's style.
             "<" + p + "c r=\"D2\" s=\"2\" t=\"s\"><" + p + "v>2</" + p + "v>",
             "<" + p + "row r=\"5\"><" + p + "c r=\"E5\" s=\"2\"><" + p + "v>42</" + p + "v>",
             "<" + p + "mergeCell ref=\"A7:B7\"/>",
         })
      EXPECT_NE(sheet.find(want), std::string::npos) << want << "\n" << sheet;
    // B2 had no style, so clearing it removes the cell, not just its value.
    EXPECT_EQ(sheet.find("r=\"B2\""), std::string::npos);  // cleared, unstyled: gone
    const std::string sst = pkg.readText("xl/sharedStrings.xml");
    // Three strings result: "old", "new text" and the D2 text. Only <, > and & are escaped in the
    // text node.
    EXPECT_NE(sst.find(" count=\"3\""), std::string::npos) << sst;
    EXPECT_NE(sst.find(" uniqueCount=\"3\""), std::string::npos) << sst;
    EXPECT_NE(sst.find("&lt;new&gt; &amp; \"text\"</t></si></sst>"), std::string::npos) << sst;

    // Reading the saved package back shows that the patched XML parses to the intended values.
    const Workbook wb = readWorkbook(saved);
    std::map<std::string, std::string> cells;
    for (const Cell& c : wb.sheets[0].cells) {
      cells[cellName(c.row, c.col)] =
          c.kind == CellKind::Text ? std::string(wb.text(c)) : std::to_string(c.number);
    }
    EXPECT_EQ(cells["A1"], "new text");
    EXPECT_EQ(cells["D2"], "<new> & \"text\"");
    EXPECT_EQ(cells["E5"], std::to_string(42.0));
    // The row with no r attributes still reads as row 3 after rows around it were rewritten.
    EXPECT_EQ(cells["A3"], std::to_string(1.0));  // a row and cells without r keep their place
    EXPECT_FALSE(cells.count("B2"));
  }
}

TEST(XlsxPatch, ANewTextWithoutSharedStringsAddsThePart) {
  // The sample here stores A1 inline and has no shared-strings part, so one text edit must create
  // the part, its relationship and its content-type override.
  const auto saved =
      saveWorkbookWithEdits(samplePackage(false), {edit("A & B", "B1", std::string("neu"))});
  auto pkg = zip::Package::load(saved);
  ASSERT_TRUE(pkg.contains("xl/sharedStrings.xml"));
  EXPECT_NE(pkg.readText("xl/_rels/workbook.xml.rels").find("Target=\"sharedStrings.xml\""),
            std::string::npos);
  EXPECT_NE(pkg.readText("[Content_Types].xml").find("/xl/sharedStrings.xml"), std::string::npos);
  // No formula touched: the chain and the calculation settings stay as they were.
  EXPECT_TRUE(pkg.contains("xl/calcChain.xml"));
  EXPECT_EQ(pkg.readText("xl/workbook.xml").find("fullCalcOnLoad"), std::string::npos);
  const Workbook wb = readWorkbook(saved);
  bool found = false;
  for (const Cell& c : wb.sheets[0].cells)
    found |= c.row == 0 && c.col == 1 && c.kind == CellKind::Text && wb.text(c) == "neu";
  EXPECT_TRUE(found);
}

TEST(XlsxPatch, EditsOutsideTheWorkbookAreRefused) {
  const auto original = samplePackage(true);
  // Each refusal is a different case: an unknown sheet, an invalid reference, and a 40
  // 000-character text.
  EXPECT_THROW(saveWorkbookWithEdits(original, {edit("Nope", "A1", 1.0)}), SheetError);
  EXPECT_THROW(saveWorkbookWithEdits(original, {edit("Two", "A0", 1.0)}), SheetError);
  EXPECT_THROW(saveWorkbookWithEdits(original, {edit("Two", "A1", std::string(40000, 'x'))}),
               SheetError);
  // No edits: the package comes back with every part as it was.
  const auto same = saveWorkbookWithEdits(original, {});
  // Comparing the stored-entry maps shows that every part's compressed bytes are unchanged, not
  // just its text.
  EXPECT_EQ(storedEntries(same), storedEntries(original));
}

std::vector<uint8_t> fixture(const std::string& name) {
  // A missing fixture yields an empty vector, which callers reject with ASSERT_FALSE before using
  // it.
  std::ifstream in(std::string(ORVANE_FIXTURES_DIR) + "/sheet-save/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Returns the SheetError message, or an empty string when the save succeeds. Any other exception
// reaches the test.
std::string errorOf(const std::vector<uint8_t>& original, const std::vector<CellEdit>& edits) {
  try {
    saveWorkbookWithEdits(original, edits);
  } catch (const SheetError& e) {
    return e.what();
  }
  return "";
}

// LibreOffice's tables.xlsx: table "Items" on A1:C4 (Name, Qty, Price) and an array
// formula over E2:E4.
TEST(XlsxPatch, AHeaderEditRenamesItsTableColumnOrIsRefused) {
  const auto original = fixture("tables.xlsx");
  ASSERT_FALSE(original.empty());
  // `columns` is the expected column names joined by single spaces. A nonempty `error` marks a
  // refused case and gives a fragment its message must contain.
  struct {
    CellEdit edit;
    const char* columns;  // the table's columns after saving; "" when refused
    const char* error;
  } cases[] = {
      {edit("表", "B1", std::string("Count")), "Name Count Price", ""},
      {edit("表", "B1", 12.0), "Name 12 Price", ""},
      {edit("表", "C1", std::string("a & <b>")), "Name Qty a & <b>", ""},
      {edit("表", "B2", 9.0), "Name Qty Price", ""},  // a data cell
      {edit("表", "B1", std::string("NAME")), "", "already has a column named \"NAME\""},
      {edit("表", "B1", std::string("")), "", "a table column needs a name"},
      {edit("表", "B1", std::string("=1+1")), "", "holds text, not a formula"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit.ref + " " + c.columns);
    if (*c.error) {
      // errorOf runs a second time only to show the message when the expectation fails.
      EXPECT_NE(errorOf(original, {c.edit}).find(c.error), std::string::npos)
          << errorOf(original, {c.edit});
      continue;
    }
    const auto saved = saveWorkbookWithEdits(original, {c.edit});
    const Workbook wb = readWorkbook(saved);
    auto pkg = zip::Package::load(saved);
    const std::string table = pkg.readText("xl/tables/table1.xml");
    std::string columns;
    for (size_t at = table.find("<tableColumn "); at != std::string::npos;
         at = table.find("<tableColumn ", at + 1)) {
      // Skips the 6 characters of name=" to reach the value, which ends at the next quote.
      const size_t name = table.find("name=\"", at) + 6;
      std::string raw = table.substr(name, table.find('"', name) - name), text;
      // Decoding the entities lets "a &amp; &lt;b&gt;" compare equal to the edited text "a & <b>".
      appendDecodedXml(text, raw, false);
      columns += (columns.empty() ? "" : " ") + text;
    }
    EXPECT_EQ(columns, c.columns);
    // Each header cell holds its column's name as text.
    std::string headers;
    // Walks row 0, columns A to C. The join relies on the cells being listed in column order.
    for (const Cell& cell : wb.sheets[0].cells)
      if (cell.row == 0 && cell.col < 3)
        headers += (headers.empty() ? "" : " ") +
                   (cell.kind == CellKind::Text ? std::string(wb.text(cell)) : "?");
    EXPECT_EQ(headers, c.columns);
  }
  // A data edit leaves the table part as it was stored.
  const auto saved = saveWorkbookWithEdits(original, {edit("表", "B2", 9.0)});
  EXPECT_EQ(storedEntries(saved).at("xl/tables/table1.xml"),
            storedEntries(original).at("xl/tables/table1.xml"));
}

TEST(XlsxPatch, AHeaderOfATableNamedInFormulasIsNotRenamed) {
  auto pkg = zip::Package::load(fixture("tables.xlsx"));
  std::string sheet = pkg.readText("xl/worksheets/sheet1.xml");
  // D1, after the headers of the first row: =SUM(Items[Qty]).
  sheet.insert(sheet.find("</row>"), "<c r=\"D1\"><f>SUM(Items[Qty])</f><v>10</v></c>");
  pkg.put("xl/worksheets/sheet1.xml", sheet);
  const auto original = pkg.generate(zip::Method::Deflate);
  EXPECT_NE(errorOf(original, {edit("表", "B1", std::string("Count"))}).find("named in formulas"),
            std::string::npos);
  EXPECT_EQ(errorOf(original, {edit("表", "B2", 1.0)}), "");
}

TEST(SavePatch, APartOfAnArrayFormulaIsRefused) {
  // The same rules hold for the xlsx fixture and its xls counterpart.
  for (const char* file : {"tables.xlsx", "tables.xls"}) {
    SCOPED_TRACE(file);
    const auto original = fixture(file);
    ASSERT_FALSE(original.empty());
    // E3 and E4 are inside the array but are not its first cell, and the message names the whole
    // range.
    for (const char* ref : {"E3", "E4"}) {
      EXPECT_NE(
          errorOf(original, {edit("表", ref, 1.0)}).find("part of the array formula in E2:E4"),
          std::string::npos)
          << ref;
    }
    // The first cell takes the value; the array goes and its other cells keep their values.
    const Workbook wb = readWorkbook(saveWorkbookWithEdits(original, {edit("表", "E2", 1.0)}));
    std::map<std::string, double> values;
    for (const Cell& c : wb.sheets[0].cells)
      if (c.col == 4) values[cellName(c.row, c.col)] = c.number;
    // After E2 is edited, E3 and E4 keep their last values of 12 and 11.25. No formula is left in
    // column E, which is column index 4 counting from zero.
    EXPECT_EQ(values, (std::map<std::string, double>{{"E2", 1}, {"E3", 12}, {"E4", 11.25}}));
    for (const Formula& f : wb.sheets[0].formulas) EXPECT_NE(f.col, 4) << f.text;
  }
}

TEST(SavePatch, DamagedTableAndWorksheetPartsFailCleanly) {
  // Texts cut short or closed before they open: each is left alone or refused, never read
  // past its end.
  const char* tables[] = {"</x><table ref=\"A1:B2\"",
                          "</a></b>",
                          "<table ref=\"A1:B2\" name=",
                          "<table ref=\"A1:B2\"><tableColumn name=\"a",
                          "",
                          "<"};
  // Only the absence of crashes and overreads is tested. A SheetError is accepted, while any other
  // exception fails the test.
  for (const char* xml : tables) {
    WorksheetPatch patch;
    // A1 (row 0, column 0) is set to the text "x", so the table's first header counts as edited.
    patch.cells[{0, 0}] = TypedValue{TypedValue::Kind::Text, 0, false, "x"};
    try {
      (void)renameEditedHeaders(xml, patch);
    } catch (const SheetError&) {
    }
    // The sink gives every new string index 0, which is enough because only the scanning is under
    // test.
    struct Sink : SharedStringSink {
      uint32_t add(std::string_view) override { return 0; }
    } sink;
    WorksheetPatchResult result;
    try {
      (void)patchWorksheet(xml, patch, sink, result);
    } catch (const SheetError&) {
    }
  }
}

// The cells of a saved workbook's first sheet, by name: numbers and texts as text.
std::map<std::string, std::string> cellTexts(const std::vector<uint8_t>& saved) {
  const Workbook wb = readWorkbook(saved);
  std::map<std::string, std::string> cells;
  for (const Cell& c : wb.sheets[0].cells)
    cells[cellName(c.row, c.col)] =
        c.kind == CellKind::Text ? std::string(wb.text(c)) : std::to_string(c.number);
  return cells;
}

// LibreOffice's rows.xlsx: 2 000 rows on sheet "Rows", its sheet part deflated by zlib in
// several blocks.
TEST(XlsxPatch, AOneCellEditKeepsTheOriginalsCompression) {
  const auto original = fixture("rows.xlsx");
  ASSERT_FALSE(original.empty());
  // B1000 sits roughly in the middle of the 2 000 rows, so deflate blocks lie both before and
  // after the edit.
  const auto saved = saveWorkbookWithEdits(original, {edit("Rows", "B1000", std::string("新"))});
  const auto before = storedEntries(original), after = storedEntries(saved);
  const auto& was = before.at("xl/worksheets/sheet1.xml");
  const auto& now = after.at("xl/worksheets/sheet1.xml");
  // The part's compressed size must stay within 1 % of the original's.
  EXPECT_LE(std::abs(double(now.size()) / double(was.size()) - 1), 0.01)
      << was.size() << " → " << now.size();
  // The blocks after the edit are the original's, bit for bit.
  ASSERT_GT(now.size(), 1000u);
  // The last 1 000 compressed bytes are the original's, so the blocks after the edit were copied,
  // not recompressed.
  EXPECT_TRUE(std::equal(now.end() - 1000, now.end(), was.end() - 1000));
  const auto cells = cellTexts(saved);
  EXPECT_EQ(cells.at("B1000"), "新");
  EXPECT_EQ(cells.at("B999"), "item 39");
  EXPECT_EQ(cells.at("A2000"), std::to_string(2000.0));
  // 2 000 rows of 3 cells each give 6 000 cells, so no row was lost or duplicated.
  EXPECT_EQ(cells.size(), 6000u);
}

// Bits least significant first, as deflate writes them.
struct BitWriter {
  // `bits` counts the bits written so far. A new zero byte is appended whenever the count reaches
  // a multiple of 8.
  std::vector<uint8_t> out;
  size_t bits = 0;
  void put(uint32_t value, int n) {
    for (int i = 0; i < n; ++i, ++bits) {
      if (bits % 8 == 0) out.push_back(0);
      // Bit i of `value` goes to the next free bit position, lowest first.
      out.back() |= uint8_t(((value >> i) & 1) << (bits % 8));
    }
  }
};

// `text` as stored blocks and a final Huffman block for its last byte that declares 288
// length and 32 distance codes: past the format's limits, yet inflated by libdeflate.
std::vector<uint8_t> oddlyDeflated(std::string_view text) {
  BitWriter w;
  // Every byte but the last goes into stored blocks of at most 65 535 bytes, the most a 16-bit LEN
  // can hold. `text` must not be empty, because its last byte is read.
  for (size_t at = 0; at + 1 < text.size(); at += 65535) {
    const size_t n = std::min<size_t>(65535, text.size() - 1 - at);
    w.put(0, 3);  // not final, stored
    // Stored blocks start at a byte boundary, so the count jumps to the next whole byte. The
    // partial byte has already been appended.
    w.bits = w.out.size() * 8;
    w.put(uint32_t(n), 16);
    // NLEN is the one's complement of LEN.
    w.put(uint32_t(~n & 0xFFFF), 16);
    for (size_t i = 0; i < n; ++i) w.put(uint8_t(text[at + i]), 8);
  }
  w.put(1, 1);   // final
  w.put(2, 2);   // dynamic codes
  // The field stores the count minus 257: 257 + 31 = 288.
  w.put(31, 5);  // 288 length codes
  // The field stores the count minus 1: 1 + 31 = 32.
  w.put(31, 5);  // 32 distance codes
  // The field stores the count minus 4: 4 + 14 = 18.
  w.put(14, 4);  // 18 code length codes, in the format's order up to that for length 1
  // In the code-length order, position 3 is length 0 and position 17 is length 1. Each gets a
  // 1-bit code, 0 and 1 respectively, and every other position gets none.
  for (int k = 0; k < 18; ++k) w.put(k == 3 || k == 17 ? 1 : 0, 3);  // lengths 0 and 1
  const uint8_t last = uint8_t(text.back());
  // One bit per symbol, where 1 means code length 1. Only the last byte and end-of-block (256) get
  // codes, and every distance length is 0.
  for (int sym = 0; sym < 288 + 32; ++sym) w.put(sym == last || sym == 256 ? 1 : 0, 1);
  // Canonical codes go to lower symbols first, so the last byte, always below 256, gets code 0 and
  // end-of-block gets code 1.
  w.put(0, 1);  // the last byte
  w.put(1, 1);  // the block's end
  return w.out;
}

TEST(XlsxPatch, ASheetPartThatCannotBeSplicedIsDeflatedWhole) {
  auto pkg = zip::Package::load(fixture("rows.xlsx"));
  const std::string sheet = pkg.readText("xl/worksheets/sheet1.xml");
  const auto odd = oddlyDeflated(sheet);
  // The odd stream is stored as the part, with the CRC and size of the plain text so it still
  // reads back correctly.
  pkg.putDeflated("xl/worksheets/sheet1.xml", odd, zip::crc32(sheet), sheet.size());
  const auto original = pkg.generate(zip::Method::Deflate);
  ASSERT_EQ(zip::Package::load(original).readText("xl/worksheets/sheet1.xml"), sheet);
  const auto saved = saveWorkbookWithEdits(original, {edit("Rows", "C5", 7.0)});
  // The odd stream is almost all stored bytes, so an output under a quarter of its size shows the
  // part was compressed anew as a whole.
  EXPECT_LT(storedEntries(saved).at("xl/worksheets/sheet1.xml").size(), odd.size() / 4);
  const auto cells = cellTexts(saved);
  EXPECT_EQ(cells.at("C5"), std::to_string(7.0));
  EXPECT_EQ(cells.at("A2000"), std::to_string(2000.0));
}

// Sheet-like XML: rows of numbers and short texts, as repetitive as real sheets are.
std::string sheetLikeXml(size_t rows) {
  std::string xml = "<worksheet><sheetData>";
  // A fixed seed makes the XML the same on every run. The 32-bit arithmetic wraps.
  uint32_t seed = 7;
  for (size_t r = 1; r <= rows; ++r) {
    xml += "<row r=\"" + std::to_string(r) + "\">";
    for (char col = 'A'; col <= 'H'; ++col) {
      seed = seed * 1103515245 + 12345;
      // Each row has 8 cells, A to H, with style 0 to 2 and a value below 100 000.
      xml += std::string("<c r=\"") + col + std::to_string(r) + "\" s=\"" +
             std::to_string(seed % 3) + "\"><v>" + std::to_string((seed >> 8) % 100000) +
             "</v></c>";
    }
    xml += "</row>";
  }
  return xml + "</sheetData></worksheet>";
}

size_t deflatedSize(std::string_view text, int level) {
  // Compresses `text` at `level` into a buffer sized to libdeflate's bound and returns the
  // compressed length.
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  std::vector<uint8_t> out(libdeflate_deflate_compress_bound(c, text.size()));
  const size_t n = libdeflate_deflate_compress(c, text.data(), text.size(), out.data(), out.size());
  libdeflate_free_compressor(c);
  return n;
}

TEST(DeflateLevel, ARewrittenPartComesOutAboutAsLargeAsItsOriginal) {
  const std::string xml = sheetLikeXml(30000);  // about 3.5 MB
  for (int producer : {1, 3, 6}) {
    SCOPED_TRACE(producer);
    // The stored size a producer at each level would write is what the chosen level must match.
    const size_t original = deflatedSize(xml, producer);
    const int level = deflateLevelMatching(xml, original, xml.size());
    const double ratio = double(deflatedSize(xml, level)) / double(original);
    // The chosen level must give output no more than 2 % larger than the original.
    EXPECT_LE(ratio, 1.02);
    // Never much harder than the producer worked: that would cost time for nothing.
    EXPECT_LE(level, producer + 1);
  }
  // Nothing to match: a stored or empty original.
  EXPECT_EQ(deflateLevelMatching(xml, xml.size(), xml.size()), 1);
  EXPECT_EQ(deflateLevelMatching(xml, 0, 0), 1);
  EXPECT_EQ(deflateLevelMatching("", 10, 100), 1);
}

}  // namespace
}  // namespace orvane::sheet
