// The DOCX writer: the package part for part, the body it writes for the item list, and
// the item list read from JSON.
#include "word/docx_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "containers/xml_tree.h"
#include "containers/zip_package.h"

namespace orvane::word {
namespace {

// Builds a paragraph item; level 0 gives no heading style, and the spaceAfter of 120 shows up as
// "[120]" in the body summaries below, while -1 leaves both style and spacing out, giving
// "p:plain".
DocxBodyItem para(std::string text, int level = 0, int spaceAfter = 120) {
  DocxBodyItem item;
  item.paragraph = {std::move(text), level, spaceAfter};
  return item;
}

// Builds a table item from rows of cells, each cell a list of paragraph strings; kind is set here
// because para leaves it at its default and still gets a paragraph.
DocxBodyItem table(std::vector<std::vector<std::vector<std::string>>> rows) {
  DocxBodyItem item;
  item.kind = DocxBodyItem::Kind::Table;
  for (auto& r : rows) {
    auto& row = item.rows.emplace_back();
    // Each cell's string list becomes that cell's paragraphs, which is why a cell like {"first",
    // "second"} prints as "first¶second".
    for (auto& c : r) row.push_back({std::move(c)});
  }
  return item;
}

// Loads the bytes from writeDocxPackage back through the zip reader, so each check sees what a
// consumer would unpack.
zip::Package written(const DocxItems& items) { return zip::Package::load(writeDocxPackage(items)); }

// Each call writes and loads a fresh package, so tests that read several parts call written once
// instead.
std::string part(const DocxItems& items, const char* path) { return written(items).readText(path); }

// The body's children as compact text: "p[Heading1,120]:text", "p:a<br>b",
// "tbl[3]:a|b/c" (grid columns; cells joined by |, a cell's paragraphs by ¶).
std::vector<std::string> body(const DocxItems& items) {
  const auto doc = xml::Document::parse(part(items, "word/document.xml"));
  EXPECT_FALSE(doc.hasParserError());
  // Joins every w:t text and turns every w:br into "<br>" in document order, so breaks placed
  // between runs show up inside one string.
  const auto runText = [](const xml::Element& p) {
    std::string out;
    for (const auto& e : p.descendants()) {
      if (e.localName() == "t") out += e.textContent();
      if (e.localName() == "br") out += "<br>";
    }
    return out;
  };
  std::vector<std::string> out;
  // Walks only the direct children of w:body in order; children other than p and tbl are skipped,
  // so the list mirrors the item list except for dropped items.
  for (const auto& e : doc.elementsByTagName("w:body")[0].children()) {
    if (e.localName() == "p") {
      std::string props;
      // Style ids come first, each followed by a comma, then the w:after value, giving
      // "Heading1,120"; a paragraph with neither prints bare "p:".
      for (const auto& s : e.elementsByTagName("w:pStyle"))
        props += std::string(*s.attribute("w:val")) + ",";
      for (const auto& s : e.elementsByTagName("w:spacing")) props += *s.attribute("w:after");
      out.push_back("p" + (props.empty() ? "" : "[" + props + "]") + ":" + runText(e));
    } else if (e.localName() == "tbl") {
      // The column count comes from w:gridCol, not from the cells, so rows of 2, 3 and 1 cells
      // show as "tbl[3]".
      std::string t = "tbl[" + std::to_string(e.elementsByTagName("w:gridCol").size()) + "]:";
      const auto rows = e.elementsByTagName("w:tr");
      for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r) t += "/";
        const auto cells = rows[r].elementsByTagName("w:tc");
        for (std::size_t c = 0; c < cells.size(); ++c) {
          if (c) t += "|";
          const auto ps = cells[c].elementsByTagName("w:p");
          // An empty cell adds nothing after its "|" separator, as in "first¶second|".
          for (std::size_t k = 0; k < ps.size(); ++k) t += (k ? "¶" : "") + runText(ps[k]);
        }
      }
      out.push_back(t);
    }
  }
  return out;
}

using Strings = std::vector<std::string>;

TEST(DocxWriter, PackageHasEveryPartWithItsTypeAndRelationship) {
  const auto pkg = written({para("x")});
  const Strings parts{"[Content_Types].xml",
                      "_rels/.rels",
                      "docProps/core.xml",
                      "docProps/app.xml",
                      "docProps/custom.xml",
                      "word/document.xml",
                      "word/styles.xml",
                      "word/numbering.xml",
                      "word/footnotes.xml",
                      "word/endnotes.xml",
                      "word/settings.xml",
                      "word/comments.xml",
                      "word/fontTable.xml",
                      "word/_rels/document.xml.rels",
                      "word/_rels/footnotes.xml.rels",
                      "word/_rels/endnotes.xml.rels",
                      "word/_rels/comments.xml.rels",
                      "word/_rels/fontTable.xml.rels"};
  for (const auto& p : parts) {
    // ASSERT ends the test at the first missing part, before readText is called on it.
    ASSERT_TRUE(pkg.contains(p)) << p;
    const std::string text = pkg.readText(p);
    EXPECT_FALSE(xml::Document::parse(text).hasParserError()) << p;
    // These three parts must lack the standalone declaration and every other part must have it;
    // comparing against !plain fails on an extra declaration as well as a missing one.
    const bool plain =
        p.ends_with(".rels") || p == "[Content_Types].xml" || p == "word/endnotes.xml";
    EXPECT_EQ(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"),
              !plain)
        << p;
  }

  const auto types = xml::Document::parse(pkg.readText("[Content_Types].xml"));
  std::map<std::string, std::string> overrides;
  for (const auto& o : types.elementsByTagName("Override")) {
    overrides[std::string(*o.attribute("PartName"))] = *o.attribute("ContentType");
  }
  // Eleven overrides: the three docProps parts plus the eight word parts that are not relationship
  // files.
  EXPECT_EQ(overrides.size(), 11u);
  EXPECT_EQ(overrides["/word/document.xml"],
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
  EXPECT_EQ(overrides["/word/fontTable.xml"],
            "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml");
  // Extension defaults are checked only by their count.
  EXPECT_EQ(types.elementsByTagName("Default").size(), 9u);

  // Lists "Id=Target" pairs in file order, so the expectations also pin the rId numbering.
  const auto targets = [&](const char* rels) {
    Strings out;
    for (const auto& r :
         xml::Document::parse(pkg.readText(rels)).elementsByTagName("Relationship")) {
      out.push_back(std::string(*r.attribute("Id")) + "=" + std::string(*r.attribute("Target")));
    }
    return out;
  };
  EXPECT_EQ(targets("_rels/.rels"), (Strings{"rId1=word/document.xml", "rId2=docProps/core.xml",
                                             "rId3=docProps/app.xml", "rId4=docProps/custom.xml"}));
  EXPECT_EQ(
      targets("word/_rels/document.xml.rels"),
      (Strings{"rId1=styles.xml", "rId2=numbering.xml", "rId3=footnotes.xml", "rId4=endnotes.xml",
               "rId5=settings.xml", "rId6=comments.xml", "rId7=fontTable.xml"}));
  // comments.xml.rels must exist and parse, yet hold no Relationship.
  EXPECT_TRUE(targets("word/_rels/comments.xml.rels").empty());

  const auto styles = xml::Document::parse(pkg.readText("word/styles.xml"));
  Strings ids;
  for (const auto& s : styles.elementsByTagName("w:style"))
    ids.emplace_back(*s.attribute("w:styleId"));
  // Only the count and the first and last style ids in document order are pinned; the ids in
  // between are not checked.
  EXPECT_EQ(ids.size(), 16u);
  EXPECT_EQ(ids.front(), "Title");
  EXPECT_EQ(ids.back(), "EndnoteTextChar");
  EXPECT_EQ(
      xml::Document::parse(pkg.readText("word/numbering.xml")).elementsByTagName("w:lvl").size(),
      9u);
}

TEST(DocxWriter, BodyOfParagraphsAndTables) {
  const DocxItems items{
      para("Title", 1),
      para("Sub", 2),
      para("Minor", 3),
      para("Four", 4),
      para("Five", 5),
      para("Six", 6),  // levels past 3 are plain paragraphs, never dropped
      para("one\ntwo\r\nthree\rfour\vfive\fsix"),
      table({{{"a"}, {"b"}}, {{"c"}, {"d"}, {"e"}}, {{"f"}}}),
      table({{{"first", "second"}, {}}}),
      table({{}}),  // no cells: left out
      para("plain", 0, -1),
  };
  // Levels 1 to 3 get Heading1 to Heading3 and higher levels keep text and spacing without a
  // style; \n, \r\n, \r, \v and \f each become one break, so "\r\n" yields a single <br>, and the
  // table with no cells is absent.
  EXPECT_EQ(body(items), (Strings{
                             "p[Heading1,120]:Title",
                             "p[Heading2,120]:Sub",
                             "p[Heading3,120]:Minor",
                             "p[120]:Four",
                             "p[120]:Five",
                             "p[120]:Six",
                             "p[120]:one<br>two<br>three<br>four<br>five<br>six",
                             "tbl[3]:a|b/c|d|e/f",
                             "tbl[2]:first¶second|",
                             "p:plain",
                         }));
  // The columns share the width between the margins; token widths would leave readers
  // that take the grid as given with slivers.
  const auto doc = xml::Document::parse(part(items, "word/document.xml"));
  // Three columns of 3008 make 9024 in all for the first table.
  EXPECT_EQ(*doc.elementsByTagName("w:gridCol")[0].attribute("w:w"), "3008");

  // An empty item list, or a lone table with no rows, still yields one placeholder paragraph, so
  // the body is never empty.
  EXPECT_EQ(body({}), Strings{"p:（空文档）"});
  EXPECT_EQ(body({table({})}), Strings{"p:（空文档）"});
}

// The same text goes through both the paragraph and the table cell path, and both must filter it
// the same way.
TEST(DocxWriter, DropsWhatXmlCannotCarry) {
  const std::string text =
      "a\x01"
      "b\x1f"
      "c\t<&>\"'"                 // controls dropped, tab and markup characters kept
      "\xEF\xBF\xBE\xEF\xBF\xBF"  // U+FFFE, U+FFFF
      "\xED\xA0\x80"              // a lone surrogate as WTF-8
      "\xFF\xC3"                  // not UTF-8
      "中\xF0\x9F\x98\x80";       // kept
  // Controls other than tab, the two noncharacters, the surrogate's three bytes and the two
  // invalid bytes are gone, while the CJK character and the four-byte emoji remain; markup
  // characters come back plain because textContent decodes them.
  const std::string expected = "abc\t<&>\"'中\xF0\x9F\x98\x80";
  EXPECT_EQ(body({para(text)}), Strings{"p[120]:" + expected});
  EXPECT_EQ(body({table({{{text}}})}), Strings{"tbl[1]:" + expected});
}

// Two writes of the same items must match byte for byte in every part but docProps/core.xml.
TEST(DocxWriter, RepeatedWritesDifferOnlyInTheirTimestamps) {
  const DocxItems items{para("Same", 1), table({{{"a"}, {"b"}}})};
  const auto a = written(items), b = written(items);
  ASSERT_EQ(a.paths(), b.paths());
  for (const auto& p : a.paths()) {
    // Paths ending in "/" are skipped as directory entries with no text to compare.
    if (p != "docProps/core.xml" && !p.ends_with("/")) EXPECT_EQ(a.readText(p), b.readText(p)) << p;
  }
  const std::string core = a.readText("docProps/core.xml");
  // The created stamp must be W3CDTF in UTC: a four-digit year, date, time, three-digit
  // milliseconds and a trailing Z.
  const std::regex stamp(
      "<dcterms:created "
      "xsi:type=\"dcterms:W3CDTF\">\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z<");
  EXPECT_TRUE(std::regex_search(core, stamp)) << core;
}

TEST(DocxItemsFromJson, ReadsTheDocumentedShape) {
  const auto items = docxItemsFromJson(R"([
    {"kind": "paragraph", "text": "Report", "headingLevel": 1, "spaceAfter": 120},
    {"kind": "paragraph", "text": "line one\nline two", "spaceAfter": null},
    {"kind": "table", "rows": [["a", "b"], [["p1", "p2"], "c"]]},
    {"kind": "paragraph", "text": "lone \ud800 high, lone \udc00 low, pair \ud83d\ude00, \\ud800 kept"}
  ])");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].paragraph.text, "Report");
  EXPECT_EQ(items[0].paragraph.headingLevel, 1);
  EXPECT_EQ(items[0].paragraph.spaceAfter, 120);
  // A null spaceAfter maps to -1, the same value para uses to leave spacing out, and a missing
  // headingLevel means 0.
  EXPECT_EQ(items[1].paragraph.spaceAfter, -1);
  EXPECT_EQ(items[1].paragraph.headingLevel, 0);
  ASSERT_EQ(items[2].kind, DocxBodyItem::Kind::Table);
  // A cell given as an array keeps each string as its own paragraph, a bare string becomes a
  // one-paragraph cell, and both forms can share a row.
  EXPECT_EQ(items[2].rows[1][0].paragraphs, (Strings{"p1", "p2"}));
  EXPECT_EQ(items[2].rows[1][1].paragraphs, Strings{"c"});
  EXPECT_EQ(items[3].paragraph.text, "lone  high, lone  low, pair 😀, \\ud800 kept");
}

TEST(DocxItemsFromJson, RefusesOtherShapesWithAMessage) {
  // Each case breaks one rule: empty or truncated input, a root that is not an array, an item that
  // is not an object, an unknown or missing kind, missing or non-string text, a string
  // headingLevel, level 9, negative spaceAfter, missing rows, rows that are not arrays, and
  // non-string cell entries.
  for (const char* json :
       {"", "{", "{}", "[1]", "[{}]", R"([{"kind":"image"}])", R"([{"kind":"paragraph"}])",
        R"([{"kind":"paragraph","text":5}])",
        R"([{"kind":"paragraph","text":"x","headingLevel":"1"}])",
        R"([{"kind":"paragraph","text":"x","headingLevel":9}])",
        R"([{"kind":"paragraph","text":"x","spaceAfter":-5}])", R"([{"kind":"table"}])",
        R"([{"kind":"table","rows":["a"]}])", R"([{"kind":"table","rows":[[1]]}])",
        R"([{"kind":"table","rows":[[["a",2]]]}])"}) {
    // The error must be WordError in particular, and the streamed json names the case that failed.
    EXPECT_THROW(docxItemsFromJson(json), WordError) << json;
  }
}

}  // namespace
}  // namespace orvane::word
