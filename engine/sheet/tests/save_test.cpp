// Saving with cell edits: what an edit stores, an .xlsx patched in its own package, and
// the refusals.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "containers/little_endian.h"
#include "containers/zip_package.h"
#include "sheet/cell_edits.h"
#include "sheet/read_workbook.h"
#include "sheet/save_workbook.h"
#include "sheet/xlsx_patcher.h"

namespace orvane::sheet {
namespace {

CellEdit edit(std::string sheet, std::string ref,
              std::variant<std::monostate, double, bool, std::string> value) {
  return CellEdit{std::move(sheet), std::move(ref), std::move(value)};
}

TEST(CellEdits, TypedTextIsInterpretedAsASpreadsheetDoes) {
  using K = TypedValue::Kind;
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
  for (const auto& c : cases) {
    const TypedValue v = interpretEdit(CellEdit{"S", "A1", c.value});
    EXPECT_EQ(v.kind, c.kind) << c.text;
    if (c.kind == K::Number) EXPECT_DOUBLE_EQ(v.number, c.number);
    if (c.kind == K::Boolean) EXPECT_EQ(v.boolean, c.number != 0);
    if (c.kind == K::Text || c.kind == K::Formula) EXPECT_EQ(v.text, c.text);
  }
}

TEST(CellEdits, MalformedJsonIsRefusedWithAMessage) {
  const char* bad[] = {
      "[{\"sheet\":\"S\",\"ref\":\"A1\"",    // truncated
      "{\"sheet\":\"S\"}",                   // not a list
      "[{\"ref\":\"A1\",\"value\":1}]",      // no sheet
      "[{\"sheet\":\"S\",\"ref\":\"A0\"}]",  // no such cell
      "[{\"sheet\":\"S\",\"ref\":\"A1\",\"value\":[1]}]",
  };
  for (const char* json : bad) EXPECT_THROW(parseCellEdits(json), SheetError) << json;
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
  size_t end = zip.size() - 22;
  while (le::u32(b, end) != 0x06054b50) --end;
  size_t at = le::u32(b, end + 16);
  for (uint16_t i = 0, n = le::u16(b, end + 10); i < n; ++i) {
    const size_t size = le::u32(b, at + 20), nameLen = le::u16(b, at + 28);
    const size_t local = le::u32(b, at + 42);
    std::string name(reinterpret_cast<const char*>(&zip[at + 46]), nameLen);
    const size_t data = local + 30 + le::u16(b, local + 26) + le::u16(b, local + 28);
    out[name].assign(zip.begin() + long(data), zip.begin() + long(data + size));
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
  if (withSharedStrings)
    types +=
        R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)";
  types += "</Types>";
  pkg.put("[Content_Types].xml", types);
  pkg.put("_rels/.rels", std::string("<Relationships xmlns=\"") + kPkgRel +
                             "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                             "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  pkg.put("xl/workbook.xml", "<" + p + "workbook" + ns + " xmlns:r=\"" + kRel + "\"><" + p +
                                 "sheets><" + p +
                                 "sheet name=\"A &amp; B\" sheetId=\"1\" r:id=\"rId1\"/><" + p +
                                 "sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/></" + p +
                                 "sheets><" + p + "calcPr calcId=\"191029\"/></" + p + "workbook>");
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
  std::string a1 = withSharedStrings ? c + " r=\"A1\" s=\"1\" t=\"s\">" + v + "0" + vEnd + cEnd
                                     : c + " r=\"A1\" s=\"1\" t=\"inlineStr\"><" + p + "is><" + p +
                                           "t>old</" + p + "t></" + p + "is>" + cEnd;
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
  pkg.put("xl/calcChain.xml", std::string("<calcChain xmlns=\"") + kMain +
                                  "\"><c r=\"C1\" i=\"1\"/><c r=\"C2\"/><c r=\"C3\"/></calcChain>");
  if (withSharedStrings)
    pkg.put("xl/sharedStrings.xml",
            std::string("<sst xmlns=\"") + kMain +
                "\" count=\"1\" uniqueCount=\"1\"><si><t>old</t></si></sst>");
  return pkg.generate(zip::Method::Deflate);
}

const std::vector<CellEdit> kEdits = {
    edit("A & B", "A1", std::string("first")),
    edit("A & B", "C1", std::string("=B1+100")),  // the shared formula's first cell
    edit("A & B", "B2", std::string("")),
    edit("A & B", "E5", 42.0),
    edit("A & B", "D2", std::string("<new> & \"text\"")),
    edit("A & B", "A1", std::string("new text")),  // the later edit wins
};

TEST(XlsxPatch, OnlyTheEditedCellsChange) {
  for (const std::string prefix : {"", "x"}) {
    SCOPED_TRACE("prefix " + prefix);
    const auto original = samplePackage(true, prefix);
    const auto saved = saveWorkbookWithEdits(original, kEdits);
    const auto before = storedEntries(original), after = storedEntries(saved);
    // Untouched parts keep their compressed bytes; the calculation chain is gone.
    for (const char* part : {"_rels/.rels", "xl/worksheets/sheet2.xml"})
      EXPECT_EQ(before.at(part), after.at(part)) << part;
    EXPECT_FALSE(after.count("xl/calcChain.xml"));

    auto pkg = zip::Package::load(saved);
    EXPECT_EQ(pkg.readText("xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
    EXPECT_EQ(pkg.readText("[Content_Types].xml").find("calcChain"), std::string::npos);
    EXPECT_NE(pkg.readText("xl/workbook.xml").find("calcId=\"191029\" fullCalcOnLoad=\"1\""),
              std::string::npos);
    const std::string p = prefix.empty() ? "" : prefix + ":";
    const std::string sheet = pkg.readText("xl/worksheets/sheet1.xml");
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
    EXPECT_EQ(sheet.find("r=\"B2\""), std::string::npos);  // cleared, unstyled: gone
    const std::string sst = pkg.readText("xl/sharedStrings.xml");
    EXPECT_NE(sst.find(" count=\"3\""), std::string::npos) << sst;
    EXPECT_NE(sst.find(" uniqueCount=\"3\""), std::string::npos) << sst;
    EXPECT_NE(sst.find("&lt;new&gt; &amp; \"text\"</t></si></sst>"), std::string::npos) << sst;

    const Workbook wb = readWorkbook(saved);
    std::map<std::string, std::string> cells;
    for (const Cell& c : wb.sheets[0].cells) {
      cells[cellName(c.row, c.col)] =
          c.kind == CellKind::Text ? std::string(wb.text(c)) : std::to_string(c.number);
    }
    EXPECT_EQ(cells["A1"], "new text");
    EXPECT_EQ(cells["D2"], "<new> & \"text\"");
    EXPECT_EQ(cells["E5"], std::to_string(42.0));
    EXPECT_EQ(cells["A3"], std::to_string(1.0));  // a row and cells without r keep their place
    EXPECT_FALSE(cells.count("B2"));
  }
}

TEST(XlsxPatch, ANewTextWithoutSharedStringsAddsThePart) {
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
  EXPECT_THROW(saveWorkbookWithEdits(original, {edit("Nope", "A1", 1.0)}), SheetError);
  EXPECT_THROW(saveWorkbookWithEdits(original, {edit("Two", "A0", 1.0)}), SheetError);
  EXPECT_THROW(saveWorkbookWithEdits(original, {edit("Two", "A1", std::string(40000, 'x'))}),
               SheetError);
  // No edits: the package comes back with every part as it was.
  const auto same = saveWorkbookWithEdits(original, {});
  EXPECT_EQ(storedEntries(same), storedEntries(original));
}

}  // namespace
}  // namespace orvane::sheet
