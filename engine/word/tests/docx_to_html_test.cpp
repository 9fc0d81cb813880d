// DOCX to HTML: LibreOffice-written documents, hand-made packages for what LibreOffice
// does not write (hostile links, symbol fonts, content controls, odd namespaces), and
// damaged packages.
#include "word/docx_to_html.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "containers/container_error.h"
#include "containers/zip_package.h"
#include "word/docx_numbering.h"
#include "word/tests/word_test_support.h"

namespace orvane::word {
namespace {

using testing::fixture;

// The WordprocessingML main namespace. Every hand-made part binds the w prefix to it.
constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The conversion with the blocks' save anchors (data-ov-block) taken out: these tests look
// at what the page shows; the anchors are tested with the save (word_save_test).
DocxHtml convertDocxToHtml(std::span<const std::uint8_t> bytes) {
  // Called by its full name, because this helper of the same name in the unnamed namespace would
  // otherwise call itself.
  DocxHtml r = orvane::word::convertDocxToHtml(bytes);
  const std::string attribute = " data-ov-block=\"";
  for (auto at = r.html.find(attribute); at != std::string::npos; at = r.html.find(attribute, at)) {
    // The length runs from the leading space to the closing quote of the value: '
    // data-ov-block="3"' is 18 characters. The search resumes at the same place, because the erase
    // moved the following text there.
    const std::size_t length = r.html.find('"', at + attribute.size()) + 1 - at;
    r.html.erase(at, length);
    // The cut points after it move with the text.
    for (std::size_t& end : r.blockEnds) {
      // A cut at or before the erased attribute keeps its place. rowEnds are not shifted here, and
      // the row-cut test calls the library function directly.
      if (end > at) end -= length;
    }
  }
  return r;
}

// The fragment without its style attributes, for tests of structure alone.
std::string withoutStyles(std::string html) {
  for (auto at = html.find(" style=\""); at != std::string::npos; at = html.find(" style=\"", at)) {
    // Eight is the length of ' style="'. The first double quote after the value's start is taken
    // as the attribute's end.
    html.erase(at, html.find('"', at + 8) + 1 - at);
  }
  return html;
}

bool hasMessageWith(const DocxHtml& r, const std::string& part) {
  // True when any message contains part anywhere, so a test can match a message by a fragment.
  for (const auto& m : r.messages) {
    if (m.find(part) != std::string::npos) return true;
  }
  return false;
}

// A package around a hand-written body. `rels` are document relationships
// (id -> "Type|Target" or "Type|Target|External"), `parts` further entries.
struct HandMade {
  // The children of the body element, written as they stand.
  std::string body;
  // Maps a relationship id to "Type|Target" or "Type|Target|External", where Type is the last
  // segment of the relationship type name.
  std::map<std::string, std::string> rels;
  // Further package entries, from path to content, put after the generated ones.
  std::map<std::string, std::string> parts;
  // Content types for the picture tests. The odd.png override carries a type with an escaped quote
  // and a '>' inside it.
  std::string contentTypes =
      "<Default Extension=\"png\" ContentType=\"image/png\"/>"
      "<Default Extension=\"emf\" ContentType=\"image/x-emf\"/>"
      "<Default Extension=\"html\" ContentType=\"text/html\"/>"
      "<Override PartName=\"/word/media/odd.png\" ContentType=\"image/png&quot;&gt;x\"/>";
  // Binds w, r and w14. Tests that need more prefixes append to it, and the prefix test replaces
  // it.
  std::string rootAttributes = std::string("xmlns:w=\"") + kW +
                               "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/"
                               "2006/relationships\" xmlns:w14=\"http://schemas.microsoft.com/"
                               "office/word/2010/wordml\"";
  // The names of the body and document elements, changed together with rootAttributes to test
  // another prefix.
  std::string bodyElement = "w:body";
  std::string documentElement = "w:document";

  std::vector<uint8_t> bytes() const {
    zip::Package p;
    // The content types and the package relationship to word/document.xml come first, because
    // every conversion starts from them.
    p.put("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" +
              contentTypes + "</Types>");
    p.put("_rels/.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
          "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    std::string relsXml =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto& [id, spec] : rels) {
      // With two fields bar2 is npos and the target runs to the end of the spec. With three fields
      // the target lies between the bars, and only the presence of the third field is used.
      const auto bar = spec.find('|');
      const auto bar2 = spec.find('|', bar + 1);
      relsXml += "<Relationship Id=\"" + id +
                 "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
                 spec.substr(0, bar) + "\" Target=\"" + spec.substr(bar + 1, bar2 - bar - 1) +
                 "\"" + (bar2 == std::string::npos ? "" : " TargetMode=\"External\"") + "/>";
    }
    p.put("word/_rels/document.xml.rels", relsXml + "</Relationships>");
    // The main part wraps the body in the chosen body and document elements, with the root
    // attributes on the outer element.
    p.put("word/document.xml", "<" + documentElement + " " + rootAttributes + "><" + bodyElement +
                                   ">" + body + "</" + bodyElement + "></" + documentElement + ">");
    // Extra parts are put last. The UTF-16 test gives its own word/document.xml here and expects
    // that content to be the one read.
    for (const auto& [path, content] : parts) p.put(path, content);
    return p.generate(zip::Method::Deflate);
  }
  // Converts through the wrapper above, so results carry no data-ov-block attributes.
  DocxHtml convert() const { return convertDocxToHtml(bytes()); }
};

std::string styles(const std::string& inner) {
  // A styles part with the w prefix bound.
  return std::string("<w:styles xmlns:w=\"") + kW + "\">" + inner + "</w:styles>";
}

std::string para(const std::string& runs, const std::string& pPr = "") {
  // w:pPr is written only when properties are given, so para("") is an empty paragraph.
  return "<w:p>" + (pPr.empty() ? "" : "<w:pPr>" + pPr + "</w:pPr>") + runs + "</w:p>";
}
std::string run(const std::string& text, const std::string& rPr = "") {
  // xml:space="preserve" keeps leading and trailing spaces, as in run("first "); w:rPr is written
  // only when given.
  return "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") +
         "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// --- Documents written by LibreOffice --------------------------------------------------

TEST(DocxToHtml, HeadingsInlineFormattingAndNestedLists) {
  const DocxHtml r = convertDocxToHtml(fixture("docx/structure.docx"));
  // With styles stripped, the expected markup shows heading levels one to six and nested strong
  // and em. Text is escaped as &lt;, &gt; and &amp; while double quotes stay. Each list level has
  // its own bullet label, and a numbered item holds a bulleted list inside its li.
  EXPECT_EQ(withoutStyles(r.html),
            "<h1>Heading one</h1><h2>Heading two</h2><h3>Heading three</h3><h4>Heading four</h4>"
            "<h5>Heading five</h5><h6>Heading six</h6>"
            "<p>Plain <strong>bold<em> and both</em></strong>, <em>italic</em>, <s>struck</s>, "
            "x<sup>2</sup> and H<sub>2</sub>O &lt;tag&gt; &amp; \"quotes\".</p>"
            "<ul><li data-ov-label=\"•\">Fruit<ul><li data-ov-label=\"◦\">Apple<ul>"
            "<li data-ov-label=\"▪\">Green apple</li></ul></li>"
            "<li data-ov-label=\"◦\">Pear</li></ul></li>"
            "<li data-ov-label=\"•\">Vegetables</li></ul><p>Between the lists.</p>"
            "<ol><li data-ov-label=\"1.\" value=\"1\">First step<ul>"
            "<li data-ov-label=\"•\">Detail</li></ul></li>"
            "<li data-ov-label=\"2.\" value=\"2\">Second step</li></ol>"
            "<p>A title-styled paragraph</p>"
            // (LibreOffice does not write the soft hyphen of its source.)
            "<p>Line one<br>line two, a tab\there, co\u2011operation and a softhyphen.</p>");
  // "Title" is shown through its formatting; the empty paragraph left no trace.
  EXPECT_TRUE(r.messages.empty());
}

TEST(DocxToHtml, FormattingPageAndHeadersOfALibreOfficeDocument) {
  const DocxHtml r = convertDocxToHtml(fixture("docx/styled.docx"));
  for (const char* shown : {
           // A heading style of its own name, known by its outline level, with its look.
           "<h1 style=\"font-family:'Liberation Sans';font-size:16pt;color:#2f5496;"
           "margin-top:12pt;margin-bottom:3pt;font-weight:bold\">Objective</h1>",
           "<span style=\"color:#c00000\"><strong>red bold</strong></span>",
           "<span style=\"font-family:'Liberation Mono';font-size:14pt\">mono 14</span>",
           "<span style=\"background-color:#ffff00\"><u>highlighted underline</u></span>",
           "<p style=\"text-align:center;font-style:italic\">A centred italic line.</p>",
           "<p style=\"text-align:right;margin-left:36pt;text-indent:-18pt\">",
           "<p style=\"text-align:justify;line-height:1.5\">",
       }) {
    // Each fragment must appear exactly as written, with its declarations in styleAttribute's
    // fixed order.
    EXPECT_NE(r.html.find(shown), std::string::npos) << shown << "\n" << r.html;
  }
  // Letter paper with the margins of the source; its headers and footer.
  EXPECT_EQ(r.layout.pageWidthPt, 612);
  EXPECT_EQ(r.layout.marginLeftPt, 72);
  EXPECT_EQ(r.layout.marginRightPt, 90);
  // The base style holds what every block inherits, so the blocks above carry only what differs
  // from it.
  EXPECT_EQ(r.layout.baseStyle,
            "font-family:'Liberation Serif';font-size:11pt;text-align:left;margin-top:0pt;"
            "margin-bottom:6pt");
  EXPECT_EQ(r.layout.header, "<p>Quarterly report \u2014 running head</p>");
  EXPECT_EQ(r.layout.firstHeader, "<p>Cover page head</p>");
  EXPECT_EQ(r.layout.footer, "<p>Confidential footer</p>");
  EXPECT_TRUE(r.messages.empty());
}

TEST(DocxToHtml, BlockEndsCutOnlyBetweenWholeTopLevelBlocks) {
  auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // Counts every occurrence, overlapping ones included, because the search restarts one
    // character after each find.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  for (const char* name : {"docx/structure.docx", "docx/tables.docx", "docx/notes-links.docx"}) {
    const DocxHtml r = convertDocxToHtml(fixture(name));
    ASSERT_FALSE(r.blockEnds.empty()) << name;
    EXPECT_EQ(r.blockEnds.back(), r.html.size()) << name;
    std::size_t previous = 0;
    for (const std::size_t end : r.blockEnds) {
      // Cuts must rise strictly.
      EXPECT_GT(end, previous) << name;
      previous = end;
      const std::string before = r.html.substr(0, end);
      for (const char* tag : {"ol", "ul", "table", "p", "li"}) {
        // An opening tag is counted both bare and with attributes ("<p>" and "<p "). Equal opening
        // and closing counts before the cut mean that no element of these kinds is left open
        // there.
        EXPECT_EQ(count(before, std::string("<") + tag + ">") +
                      count(before, std::string("<") + tag + " "),
                  count(before, std::string("</") + tag + ">"))
            << name << " cut at " << end << " inside " << tag;
      }
    }
  }
}

TEST(DocxToHtml, RowEndsCutOnlyBetweenBodyRowsOfTopLevelTables) {
  auto count = [](std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  HandMade doc;
  auto row = [&](const char* trPr, const std::string& cell) {
    // A one-cell row with the given row properties.
    return std::string("<w:tr>") + trPr + "<w:tc>" + cell + "</w:tc></w:tr>";
  };
  // A two-row table nested in a cell, followed by an empty paragraph in the same cell.
  const std::string nested =
      "<w:tbl>" + row("", para(run("n1"))) + row("", para(run("n2"))) + "</w:tbl>" + para({});
  // Two header rows, then rows a, the nested table and c, between two paragraphs.
  doc.body = para(run("before")) + "<w:tbl>" +
             row("<w:trPr><w:tblHeader/></w:trPr>", para(run("h1"))) +
             row("<w:trPr><w:tblHeader/></w:trPr>", para(run("h2"))) + row("", para(run("a"))) +
             row("", nested) + row("", para(run("c"))) + "</w:tbl>" + para(run("after"));
  // Both results come from the library function, because the wrapper would not shift rowEnds.
  for (const DocxHtml& r :
       {orvane::word::convertDocxToHtml(doc.bytes()),
        orvane::word::convertDocxToHtml(fixture("docx/tables.docx"))}) {
    ASSERT_FALSE(r.rowEnds.empty());
    for (const std::size_t end : r.rowEnds) {
      const std::string_view before = std::string_view(r.html).substr(0, end);
      // Every row cut sits between a closing </tr> and the next <tr>.
      EXPECT_TRUE(before.ends_with("</tr>")) << end;
      EXPECT_TRUE(std::string_view(r.html).substr(end).starts_with("<tr>")) << end;
      // Inside one table of the body, past its head rows.
      EXPECT_EQ(count(before, "<table"), count(before, "</table>") + 1) << end;
      // All head sections are closed, so no cut falls among the header rows.
      EXPECT_EQ(count(before, "<thead>"), count(before, "</thead>")) << end;
    }
  }
  // Between a, the row holding the nested table, and c.
  EXPECT_EQ(orvane::word::convertDocxToHtml(doc.bytes()).rowEnds.size(), 2u);
}

TEST(DocxToHtml, TablesWithHeaderRowsSpansMergesAndNesting) {
  const DocxHtml r = convertDocxToHtml(fixture("docx/tables.docx"));
  // Header rows go into thead as th cells, and merges become colspan and rowspan. An empty cell
  // stays an empty td, a cell may hold several paragraphs, and a nested table sits inside its td.
  // Each table opens with one col per grid column.
  EXPECT_EQ(withoutStyles(r.html),
            "<table><colgroup><col><col><col></colgroup><thead><tr><th><p>Name</p></th>"
            "<th colspan=\"2\"><p>Scores</p></th></tr></thead><tbody><tr><td rowspan=\"2\">"
            "<p>Ann</p></td><td><p>1</p></td><td><p>2</p></td></tr><tr><td><p>3</p></td><td></td>"
            "</tr></tbody></table><p>Between the tables.</p>"
            "<table><colgroup><col><col></colgroup><tr><td><p>A1</p></td><td><p>B1 first</p>"
            "<p>B1 second</p></td></tr><tr><td><table><colgroup><col></colgroup><tr><td>"
            "<p>Inner cell</p></td></tr></table></td><td><p>B2</p></td></tr></table>");
  EXPECT_TRUE(r.messages.empty());
}

TEST(DocxToHtml, NotesNumberedInReadingOrderWithBackLinksAndSafeLinks) {
  const DocxHtml r = convertDocxToHtml(fixture("docx/notes-links.docx"));
  // Note anchors keep the document's ids (2 and 3), while the bracketed numbers count footnotes
  // and endnotes together in reading order. The list after the body follows the same order, and
  // only a note's last paragraph gets the back link.
  EXPECT_EQ(withoutStyles(r.html),
            "<p>A claim<sup><a href=\"#footnote-2\" id=\"footnote-ref-2\">[1]</a></sup> and a "
            "remark<sup><a href=\"#endnote-2\" id=\"endnote-ref-2\">[2]</a></sup> and another"
            "<sup><a href=\"#footnote-3\" id=\"footnote-ref-3\">[3]</a></sup>.</p>"
            // Links keep the document's link style: underlined, in its colour.
            "<p>Visit <a href=\"https://example.com/a?b=1&amp;c=2\" target=\"_blank\"><span>"
            "<u>the site</u></span></a>, write to <a href=\"mailto:team@example.com\"><span>"
            "<u>the team</u></span></a>, jump to <a href=\"#Target\"><span><u>the target</u>"
            "</span></a> or run <span><u>a script</u></span>.</p>"
            "<p><a id=\"Target\"></a>The target paragraph.</p>"
            "<ol><li id=\"footnote-2\"><p>\tFirst footnote.</p><p>Its second paragraph. "
            "<a href=\"#footnote-ref-2\">\u2191</a></p></li>"
            "<li id=\"endnote-2\"><p>\tAn endnote. <a href=\"#endnote-ref-2\">\u2191</a></p></li>"
            "<li id=\"footnote-3\"><p>\tSecond footnote. <a href=\"#footnote-ref-3\">\u2191</a>"
            "</p></li></ol>");
  // The javascript: link lost its target, and says so.
  EXPECT_TRUE(hasMessageWith(r, "Link target not carried over"));
}

TEST(DocxToHtml, PicturesAsDataUrisAndVectorPicturesUndrawable) {
  const DocxHtml full = convertDocxToHtml(fixture("docx/pictures.docx"));
  DocxHtml r = full;
  // Styles are stripped from a copy, so the messages of the full result are kept.
  r.html = withoutStyles(full.html);
  EXPECT_NE(r.html.find("<p>A PNG <img src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos)
      << r.html;
  EXPECT_NE(r.html.find("\" alt=\"A red square\"> in line.</p>"), std::string::npos);
  // LibreOffice stores the vector picture as WMF: no data URI the page could misread.
  EXPECT_NE(r.html.find("<p>An EMF <img src=\"data:,\" alt=\"\"> in line.</p>"), std::string::npos);
  // The message names the vector picture's content type.
  EXPECT_TRUE(hasMessageWith(r, "image/x-wmf"));
}

TEST(DocxToHtml, CheckBoxesTrackedChangesAndTextBoxes) {
  DocxHtml r = convertDocxToHtml(fixture("docx/fields-changes.docx"));
  r.html = withoutStyles(r.html);
  // Each form field gives one box in its state; the field code shows nothing.
  EXPECT_NE(r.html.find("<p>Done <input type=\"checkbox\" checked><a id="), std::string::npos)
      << r.html;
  EXPECT_NE(r.html.find("and open <input type=\"checkbox\"><a id="), std::string::npos);
  EXPECT_EQ(r.html.find("FORMCHECKBOX"), std::string::npos);
  // Inserted text stays, deleted text goes; the text box follows its paragraph.
  EXPECT_NE(r.html.find("<p>Kept inserted words and the end.</p>"
                        "<p>Before the box and after it.</p><p>Inside the box</p>"
                        "<p>The last paragraph.</p>"),
            std::string::npos);
}

// --- Hand-made packages ----------------------------------------------------------------

TEST(DocxToHtml, LinkTargetsOnlyForWebMailAndBookmarks) {
  struct Case {
    std::string target;
    std::string expected;
  };
  // Only web and mail schemes stay links, in any letter case. A leading space, an escaped tab
  // inside the scheme name or a relative target to another file leaves just the text. The targets
  // are XML text, so &lt; is read as '<' and written back escaped.
  const std::vector<Case> cases = {
      {"https://example.com/?q=&lt;1&gt;",
       "<p><a href=\"https://example.com/?q=&lt;1&gt;\">go</a></p>"},
      {"HTTP://EXAMPLE.COM", "<p><a href=\"HTTP://EXAMPLE.COM\">go</a></p>"},
      {"mailto:a@b.c", "<p><a href=\"mailto:a@b.c\">go</a></p>"},
      {"javascript:alert(1)", "<p>go</p>"},
      {" JavaScript:alert(1)", "<p>go</p>"},
      {"java&#9;script:alert(1)", "<p>go</p>"},
      {"vbscript:msgbox", "<p>go</p>"},
      {"file:///etc/passwd", "<p>go</p>"},
      {"data:text/html,&lt;script&gt;", "<p>go</p>"},
      {"other.docx", "<p>go</p>"},
      {"https://x.test/&quot; onclick=&quot;alert(1)",
       "<p><a href=\"https://x.test/&quot; onclick=&quot;alert(1)\">go</a></p>"},
  };
  for (const auto& c : cases) {
    HandMade doc;
    // Each case gets a fresh package, with the target as an external hyperlink relationship.
    doc.rels["rId5"] = "hyperlink|" + c.target + "|External";
    doc.body = para("<w:hyperlink r:id=\"rId5\">" + run("go") + "</w:hyperlink>");
    // In the quote case the quote is written back as &quot;, so it stays inside the href value.
    EXPECT_EQ(doc.convert().html, c.expected) << c.target;
  }
}

TEST(DocxToHtml, HyperlinkFieldsAnchorsAndFrames) {
  HandMade doc;
  doc.rels["rId5"] = "hyperlink|https://a.test/p|External";
  // The relationship target and w:anchor are joined with '#', and w:tgtFrame becomes the target
  // attribute.
  doc.body = para("<w:hyperlink r:id=\"rId5\" w:anchor=\"sec\" w:tgtFrame=\"_blank\">" +
                  run("both") + "</w:hyperlink>") +
             // A complex HYPERLINK field whose instruction holds a nested field: the result is
             // linked, no instruction text shows.
             para(
                 "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                 "<w:r><w:instrText> HYPERLINK \"https://b.test\" \\o \"tip\" </w:instrText></w:r>"
                 "<w:r><w:fldChar "
                 "w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
                 "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                 run("9") +
                 "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                 "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                 run("field", "<w:b/>") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" +
                 run(" after")) +
             para("<w:fldSimple w:instr=\"HYPERLINK \\l &quot;sec&quot;\">" + run("simple") +
                  "</w:fldSimple>") +
             para("<w:fldSimple w:instr=\"HYPERLINK &quot;javascript:x()&quot;\">" + run("bad") +
                  "</w:fldSimple>") +
             para(
                 "<w:bookmarkStart w:id=\"1\" w:name=\"sec\"/><w:bookmarkStart w:id=\"2\" "
                 "w:name=\"_GoBack\"/>" +
                 run("target"));
  const DocxHtml r = doc.convert();
  // The nested PAGE field sits in the outer field's instruction, before its separator, so its
  // result 9 is not shown. The bookmark named _GoBack gives no anchor. The simple field with a
  // script target keeps only its text.
  EXPECT_EQ(r.html,
            "<p><a href=\"https://a.test/p#sec\" target=\"_blank\">both</a></p>"
            "<p><a href=\"https://b.test\"><strong>field</strong></a> after</p>"
            "<p><a href=\"#sec\">simple</a></p><p>bad</p>"
            "<p><a id=\"sec\"></a>target</p>");
}

TEST(DocxToHtml, FieldCharactersWithoutStartAreReported) {
  HandMade doc;
  doc.body = para(run("a") + "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("b") +
                  "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
  const DocxHtml r = doc.convert();
  // The stray separator and the stray end are each dropped with a message, and the text on either
  // side joins.
  EXPECT_EQ(r.html, "<p>ab</p>");
  EXPECT_TRUE(hasMessageWith(r, "separator without"));
  EXPECT_TRUE(hasMessageWith(r, "end without"));
}

TEST(DocxToHtml, BreaksSymbolsAndContentControlCheckBoxes) {
  HandMade doc;
  // Page and column breaks show nothing, and a plain w:br is a line break. The odd-typed break and
  // the w:cr after it give a single <br> between c and d, and the odd type is reported. The soft
  // hyphen, the non-breaking hyphen and the tab become characters.
  doc.body =
      para(run("a") +
           "<w:r><w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:t>b</w:t>"
           "<w:br/><w:t>c</w:t><w:br w:type=\"odd\"/><w:cr/><w:t>d</w:t>"
           "<w:softHyphen/><w:noBreakHyphen/><w:tab/></w:r>") +
      para(
          "<w:r><w:sym w:font=\"Symbol\" w:char=\"F061\"/><w:sym w:font=\"Wingdings\" "
          "w:char=\"F0FC\"/><w:sym w:font=\"Arial\" w:char=\"00A9\"/><w:sym w:font=\"Webdings\" "
          "w:char=\"F021\"/><w:sym w:font=\"Symbol\" w:char=\"zz\"/></w:r>") +
      para(
          "<w:sdt><w:sdtPr><w14:checkbox><w14:checked w14:val=\"1\"/></w14:checkbox></w:sdtPr>"
          "<w:sdtContent>" +
          run("\u2612") + "</w:sdtContent></w:sdt>" +
          "<w:sdt><w:sdtPr><w14:checkbox><w14:checked w14:val=\"0\"/></w14:checkbox></w:sdtPr>"
          "<w:sdtContent>" +
          run("\u2610") + "</w:sdtContent></w:sdt>" + run(" boxes"));
  const DocxHtml r = doc.convert();
  EXPECT_EQ(r.html,
            "<p>ab<br>c<br>d\u00AD\u2011\t</p><p>\u03B1\u2714\u00A9</p>"
            "<p><input type=\"checkbox\" checked><input type=\"checkbox\"> boxes</p>");
  EXPECT_TRUE(hasMessageWith(r, "break type: odd"));
  EXPECT_TRUE(hasMessageWith(r, "Symbol character not mapped: Webdings"));
  EXPECT_TRUE(hasMessageWith(r, "Symbol character not mapped: Symbol"));
}

TEST(DocxToHtml, ParagraphStylesAndListNumbering) {
  HandMade doc;
  doc.rels["rId2"] = "styles|styles.xml";
  doc.rels["rId3"] = "numbering|numbering.xml";
  // A heading known only by its name, a generic "Heading" name, a list style carrying its own
  // numbering, and a custom name.
  doc.parts["word/styles.xml"] = styles(
      "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Kop3\"><w:name w:val=\"heading 3\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading\"><w:name w:val=\"Heading\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"ListBullet\"><w:name w:val=\"List Bullet\"/>"
      "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Custom\"><w:name w:val=\"My Style\"/></w:style>");
  // Abstract 0 has bullet and lower-letter levels and a bullet at level 5; num 2 overrides level 0
  // to decimal.
  doc.parts["word/numbering.xml"] =
      std::string("<w:numbering xmlns:w=\"") + kW +
      "\">"
      "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt "
      "w:val=\"bullet\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"lowerLetter\"/></w:lvl>"
      "<w:lvl w:ilvl=\"5\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
      "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl></w:lvlOverride></w:num>"
      "</w:numbering>";
  auto num = [](int id, int level) {
    // Numbering properties for a paragraph: the level, then the numId.
    return "<w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
           std::to_string(id) + "\"/></w:numPr>";
  };
  doc.body = para(run("by name"), "<w:pStyle w:val=\"Kop3\"/>") +
             para(run("generic"), "<w:pStyle w:val=\"Heading\"/>") +
             para(run("by id, undefined"), "<w:pStyle w:val=\"Heading2\"/>") +
             para(run("from style"), "<w:pStyle w:val=\"ListBullet\"/>") +
             para(run("lettered"), num(1, 1)) + para("") +  // an empty paragraph does not end it
             para(run("deeper than five"), num(1, 5)) + para(run("numbered"), num(2, 0)) +
             para(run("none"), num(0, 0)) + para(run("custom"), "<w:pStyle w:val=\"Custom\"/>") +
             para(run("ghost"), "<w:pStyle w:val=\"Ghost\"/>");
  const DocxHtml r = doc.convert();
  // Kop3 is an h3 by its style name, "Heading" is an h1, and the undefined id Heading2 is an h2 by
  // its id. The list style opens a bullet list, the lettered level nests an ol in its item, and
  // level 5 nests only one step deeper. num 2 starts a separate ol, numId 0 gives no list, and the
  // undefined Ghost gives a plain paragraph with a message.
  EXPECT_EQ(r.html,
            "<h3>by name</h3><h1>generic</h1><h2>by id, undefined</h2>"
            "<ul><li data-ov-label=\"•\">from style<ol>"
            "<li data-ov-label=\"a.\" value=\"1\">lettered<ul>"
            "<li data-ov-label=\"•\">deeper than five</li></ul></li></ol></li></ul>"
            "<ol><li data-ov-label=\"1.\" value=\"1\">numbered</li></ol>"
            "<p>none</p><p>custom</p><p>ghost</p>");
  EXPECT_TRUE(hasMessageWith(r, "used but not defined: Heading2"));
  EXPECT_TRUE(hasMessageWith(r, "used but not defined: Ghost"));
}

TEST(DocxToHtml, DeletedParagraphMarksRowsAndMovedText) {
  HandMade doc;
  // A deleted paragraph mark joins "first " to the next paragraph. Deleted text and moved-away
  // text go, while moved-to text stays. A row marked deleted is left out.
  doc.body =
      para(run("first ") + "<w:del w:id=\"1\"><w:r><w:delText>gone</w:delText></w:r></w:del>",
           "<w:rPr><w:del w:id=\"2\"/></w:rPr>") +
      para(run("joined") +
           "<w:moveFrom><w:r><w:t>moved away</w:t></w:r></w:moveFrom>"
           "<w:moveTo>" +
           run(" moved here") + "</w:moveTo>") +
      "<w:tbl><w:tr><w:tc>" + para(run("kept")) +
      "</w:tc></w:tr>"
      "<w:tr><w:trPr><w:del w:id=\"3\"/></w:trPr><w:tc>" +
      para(run("deleted row")) + "</w:tc></w:tr></w:tbl>";
  EXPECT_EQ(doc.convert().html,
            "<p>first joined moved here</p><table><tr><td><p>kept</p></td></tr></table>");
}

TEST(DocxToHtml, VerticalMergeEdgeCases) {
  // A cell holding one paragraph, with optional cell properties.
  auto cell = [](const std::string& text, const std::string& tcPr = "") {
    return "<w:tc>" + (tcPr.empty() ? "" : "<w:tcPr>" + tcPr + "</w:tcPr>") + para(run(text)) +
           "</w:tc>";
  };
  HandMade doc;
  doc.body =
      "<w:tbl>"
      // A continuation without a start keeps its cell.
      "<w:tr>" +
      cell("a", "<w:vMerge/>") + cell("b") +
      "</w:tr>"
      "<w:tr>" +
      cell("", "<w:vMerge/>") + cell("c") +
      "</w:tr>"
      // gridBefore shifts the columns the merge is matched by.
      "<w:tr><w:trPr><w:gridBefore w:val=\"1\"/></w:trPr>" +
      cell("d", "<w:vMerge w:val=\"restart\"/>") +
      "</w:tr>"
      "<w:tr>" +
      cell("e") + cell("", "<w:vMerge/>") +
      "</w:tr>"
      "<w:tr>" +
      cell("f") + "<w:unexpected/></w:tr></w:tbl>";
  const DocxHtml r = doc.convert();
  // The first-row continuation has no start above it, so it starts the merge that the row below
  // continues, and a gets rowspan 2. With gridBefore 1, d stands in grid column 1, and the next
  // row's second cell, also column 1, joins it. The unknown element in the last row is reported,
  // and its cell is kept.
  EXPECT_EQ(r.html,
            "<table><tr><td rowspan=\"2\"><p>a</p></td><td><p>b</p></td></tr>"
            "<tr><td><p>c</p></td></tr><tr><td rowspan=\"2\"><p>d</p></td></tr>"
            "<tr><td><p>e</p></td></tr><tr><td><p>f</p></td></tr></table>");
  EXPECT_TRUE(hasMessageWith(r, "other than cells: w:unexpected"));
}

TEST(DocxToHtml, OldHorizontalMergeWidensTheStartingCell) {
  auto cell = [](const std::string& text, const std::string& tcPr = "") {
    return "<w:tc>" + (tcPr.empty() ? "" : "<w:tcPr>" + tcPr + "</w:tcPr>") +
           (text.empty() ? para("") : para(run(text))) + "</w:tc>";
  };
  const std::string restart = "<w:hMerge w:val=\"restart\"/>";
  const std::string cont = "<w:hMerge/>";
  HandMade doc;
  // Row one: a restart and two continuations span three grid columns. Row two: the continuation's
  // text is added to b's cell, and v starts a vertical merge in grid column 3. Row three: a
  // continuation with no restart before it is a plain cell, and the vertical continuation in
  // column 3 joins v.
  doc.body = "<w:tbl><w:tr>" + cell("wide", restart) + cell("", cont) + cell("", cont) + cell("x") +
             "</w:tr><w:tr>"
             // text in a continuing cell stays; a vertical merge still lines up by grid column
             + cell("a") + cell("b", restart) + cell("kept", cont) +
             cell("v", "<w:vMerge w:val=\"restart\"/>") + "</w:tr><w:tr>" + cell("c", cont) +
             cell("d") + cell("e") + cell("", "<w:vMerge/>") + "</w:tr></w:tbl>";
  EXPECT_EQ(doc.convert().html,
            "<table><tr><td colspan=\"3\"><p>wide</p></td><td><p>x</p></td></tr>"
            "<tr><td><p>a</p></td><td colspan=\"2\"><p>b</p><p>kept</p></td>"
            "<td rowspan=\"2\"><p>v</p></td></tr>"
            "<tr><td><p>c</p></td><td><p>d</p></td><td><p>e</p></td></tr></table>");
}

TEST(DocxToHtml, PictureTypesAndExternalPictures) {
  auto drawing = [](const std::string& blip) {
    // An inline drawing with the given blip attributes; its description is blank and its title
    // holds quotes.
    return "<w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/"
           "drawingml/2006/wordprocessingDrawing\"><wp:docPr id=\"1\" name=\"n\" descr=\" \" "
           "title=\"T &quot;1&quot;\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/"
           "drawingml/2006/main\"><a:graphicData><a:blip " +
           blip + "/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  };
  HandMade doc;
  // Parts of four kinds: a type that is drawn, a vector type, an HTML part, and a part whose
  // override type is malformed. The relationships add an external target and a target that has no
  // part.
  doc.parts["word/media/a.png"] = "PNG";
  doc.parts["word/media/b.emf"] = "EMF";
  doc.parts["word/media/c.html"] = "<script>";
  doc.parts["word/media/odd.png"] = "odd";
  doc.rels["rId1"] = "image|media/a.png";
  doc.rels["rId2"] = "image|media/b.emf";
  doc.rels["rId3"] = "image|media/c.html";
  doc.rels["rId4"] = "image|media/odd.png";
  doc.rels["rId5"] = "image|https://tracker.test/pixel.png|External";
  doc.rels["rId6"] = "image|media/missing.png";
  // Of the seven drawings, the external target (by embed and by link) and the missing part give no
  // img at all. The vector, HTML and odd-typed parts each give an empty data URI.
  doc.body =
      para(drawing("r:embed=\"rId1\"") + drawing("r:embed=\"rId2\"") + drawing("r:embed=\"rId3\"") +
           drawing("r:embed=\"rId4\"") + drawing("r:embed=\"rId5\"") + drawing("r:link=\"rId5\"") +
           drawing("r:embed=\"rId6\""));
  const DocxHtml r = doc.convert();
  // Title stands in for the blank description; unknown, hostile and odd types never
  // reach the markup.
  EXPECT_EQ(
      r.html,
      "<p><img src=\"data:image/png;base64,UE5H\" alt=\"T &quot;1&quot;\">"
      "<img src=\"data:,\" alt=\"T &quot;1&quot;\"><img src=\"data:,\" alt=\"T &quot;1&quot;\">"
      "<img src=\"data:,\" alt=\"T &quot;1&quot;\"></p>");
  // Each left-out picture is reported, the two rejected types by name.
  EXPECT_TRUE(hasMessageWith(r, "image/x-emf"));
  EXPECT_TRUE(hasMessageWith(r, "text/html"));
  EXPECT_TRUE(hasMessageWith(r, "Linked picture outside the document not read"));
  EXPECT_TRUE(hasMessageWith(r, "Picture part missing: word/media/missing.png"));
}

TEST(DocxToHtml, VmlPicturesAndTextBoxesFollowTheirParagraph) {
  HandMade doc;
  // Adds the VML, Office and markup-compatibility prefixes used below.
  doc.rootAttributes +=
      " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-"
      "microsoft-com:office:office\" xmlns:mc=\"http://schemas.openxmlformats."
      "org/markup-compatibility/2006\"";
  doc.parts["word/media/a.png"] = "PNG";
  doc.rels["rId1"] = "image|media/a.png";
  // The VML picture takes its alt text from o:title. The Fallback is read instead of the Choice,
  // and the text box inside it, a paragraph and a table, comes out after the paragraph that holds
  // it. numId 0 keeps that paragraph out of any list.
  doc.body =
      para(run("pic ") +
               "<w:r><w:pict><v:shape><v:imagedata r:id=\"rId1\" o:title=\"legacy\"/></v:shape>"
               "</w:pict></w:r>"
               "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing/></mc:Choice>"
               "<mc:Fallback><w:pict><v:rect><v:textbox><w:txbxContent>" +
               para(run("in box")) + "<w:tbl><w:tr><w:tc>" + para(run("box table")) +
               "</w:tc></w:tr></w:tbl></w:txbxContent></v:textbox></v:rect></w:pict>"
               "</mc:Fallback></mc:AlternateContent></w:r>" +
               run(" end"),
           "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"0\"/></w:numPr>") +
      // Without a fallback the choice is read.
      para(
          "<w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:t>next</w:t>"
          "</mc:Choice></mc:AlternateContent></w:r>");
  EXPECT_EQ(doc.convert().html,
            "<p>pic <img src=\"data:image/png;base64,UE5H\" alt=\"legacy\"> end</p>"
            "<p>in box</p><table><tr><td><p>box table</p></td></tr></table><p>next</p>");
}

TEST(DocxToHtml, PartsStoredAsUtf16AreRead) {
  // UTF-16 with either byte order, with or without a byte-order mark.
  auto utf16 = [](const std::string& ascii, bool little, bool bom) {
    // Each ASCII byte is widened with a zero byte, after it for little-endian and before it for
    // big-endian. The mark is FF FE or FE FF.
    std::string out = bom ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (char c : ascii) out += little ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
  };
  HandMade plain;
  plain.body = para(run("text"));
  const std::string document = std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") +
                               "<w:document xmlns:w=\"" + kW + "\"><w:body>" +
                               para(run("wide text")) + "</w:body></w:document>";
  // Little-endian with a mark, big-endian with a mark, and little-endian without one.
  for (const auto& [little, bom] : {std::pair{true, true}, {false, true}, {true, false}}) {
    HandMade doc = plain;
    doc.parts["word/document.xml"] = utf16(document, little, bom);
    // The expected "wide text" shows that the encoded part is read, not the plain body.
    EXPECT_EQ(doc.convert().html, "<p>wide text</p>") << little << bom;
  }
}

TEST(DocxToHtml, EscapesTextAndDropsControlCharacters) {
  HandMade doc;
  // A bookmark name with a quote, '>' and '<'; text with markup and an escaped ampersand; the
  // control bytes 01 and 7F; two bytes that are not UTF-8; and a style id of one such byte plus
  // 5000 letters.
  doc.body = para("<w:bookmarkStart w:id=\"1\" w:name=\"a&quot;&gt;&lt;b\"/>" +
                      run("&lt;script&gt;alert(1)&lt;/script&gt; &amp;amp; \x01\x7f") +
                      "<w:r><w:t>\xff\xfe bad</w:t></w:r>",
                  "<w:pStyle w:val=\"\xff" + std::string(5000, 'x') + "\"/>");
  const DocxHtml r = doc.convert();
  // Markup characters come out escaped and the control bytes are dropped. Each invalid byte
  // becomes U+FFFD, and the undefined style gives the one message.
  EXPECT_EQ(r.html,
            "<p><a id=\"a&quot;&gt;&lt;b\"></a>&lt;script&gt;alert(1)&lt;/script&gt; &amp;amp; "
            "\uFFFD\uFFFD bad</p>");
  // Messages name what the document holds, shortened and as valid text.
  ASSERT_EQ(r.messages.size(), 1u);
  // The message quoting the long style id is cut to at most 210 bytes and holds no raw invalid
  // byte.
  EXPECT_LE(r.messages[0].size(), 210u);
  EXPECT_EQ(r.messages[0].find('\xff'), std::string::npos);
}

TEST(DocxToHtml, LineEndsInsideTextAreSpacesAndTabsStay) {
  // The page keeps white space as it stands, so only w:br may break a line there.
  HandMade doc;
  // A newline, a carriage return and the pair each become one space, so "three" and "four" end up
  // two spaces apart. Tabs and runs of spaces stay.
  doc.body =
      para(run("one\ntwo&#13;three&#13;\nfour\tfive  six") + "<w:r><w:br/></w:r>" + run("x"));
  EXPECT_EQ(doc.convert().html, "<p>one two three  four\tfive  six<br>x</p>");
}

TEST(DocxToHtml, NamespacePrefixesAreResolved) {
  HandMade renamed;  // WordprocessingML under another prefix
  renamed.rootAttributes = std::string("xmlns:x=\"") + kW + "\"";
  renamed.documentElement = "x:document";
  renamed.bodyElement = "x:body";
  // The second paragraph rebinds x to another namespace, so it is not WordprocessingML and gives
  // nothing.
  renamed.body =
      "<x:p><x:r><x:rPr><x:b/></x:rPr><x:t>bold</x:t></x:r></x:p>"
      "<x:p xmlns:x=\"urn:other\"><x:r><x:t>foreign</x:t></x:r></x:p>";
  EXPECT_EQ(renamed.convert().html, "<p><strong>bold</strong></p>");

  HandMade impostor;  // "w" bound to some other namespace is not WordprocessingML
  impostor.rootAttributes = "xmlns:w=\"urn:not-word\"";
  // With w bound elsewhere there is no WordprocessingML document element, and the conversion
  // throws.
  EXPECT_THROW(impostor.convert(), ContainerError);
}

TEST(DocxToHtml, EmptyParagraphsLeftOutAndTheirBookmarksKept) {
  HandMade doc;
  // A paragraph with only a bookmark, one of spaces and one holding only a line break all give
  // nothing. The bookmark's anchor moves to the start of the next paragraph with text.
  doc.body = para("<w:bookmarkStart w:id=\"1\" w:name=\"top\"/>") + para(run("  ")) +
             para("<w:r><w:br/></w:r>") + para(run("text"));
  EXPECT_EQ(doc.convert().html, "<p><a id=\"top\"></a>text</p>");
}

TEST(DocxToHtml, ReportsHeadersCommentsAndUnknownElements) {
  HandMade doc;
  doc.rels["rId7"] = "header|header1.xml";
  doc.rels["rId8"] = "oleObject|file:///C:/secret.xlsx|External";
  doc.parts["word/header1.xml"] = std::string("<w:hdr xmlns:w=\"") + kW +
                                  "\"><w:p><w:r><w:t>Running head</w:t></w:r></w:p></w:hdr>";
  // No section references the header relationship. The external object, the unknown element, the
  // footnote reference with no notes part and the altChunk each give a message.
  doc.body = para(run("x") + "<w:mystery/>" + "<w:r><w:footnoteReference w:id=\"7\"/></w:r>") +
             "<w:altChunk r:id=\"rId9\"/>";
  const DocxHtml r = doc.convert();
  // The reference stays; the note list does not, as the package has no notes.
  EXPECT_EQ(r.html, "<p>x<sup><a href=\"#footnote-7\" id=\"footnote-ref-7\">[1]</a></sup></p>");
  EXPECT_TRUE(hasMessageWith(r, "Footnote missing: 7"));
  EXPECT_TRUE(hasMessageWith(r, "Headers and footers"));
  EXPECT_TRUE(hasMessageWith(r, "External reference not read: oleObject"));
  EXPECT_TRUE(hasMessageWith(r, "Unsupported element w:mystery"));
  EXPECT_TRUE(hasMessageWith(r, "altChunk"));
}

TEST(DocxToHtml, DeepNestingIsCutOffWithoutCrashing) {
  HandMade doc;
  std::string nested;
  // 5000 nested tables and 5000 nested insertions, past the nesting limit.
  for (int i = 0; i < 5000; ++i) nested += "<w:tbl><w:tr><w:tc>";
  for (int i = 0; i < 5000; ++i) nested += "</w:tc></w:tr></w:tbl>";
  std::string inserts;
  for (int i = 0; i < 5000; ++i) inserts += "<w:ins>";
  inserts += run("deep");
  for (int i = 0; i < 5000; ++i) inserts += "</w:ins>";
  doc.body = nested + para(inserts) + para(run("after"));
  const DocxHtml r = doc.convert();
  // The paragraph after the deep content still comes out, and the cut-off is reported.
  EXPECT_NE(r.html.find("<p>after</p>"), std::string::npos);
  EXPECT_TRUE(hasMessageWith(r, "nested too deeply"));
}

// --- Formatting, headings, numbering and the page -------------------------------------

std::string part(const char* root, const std::string& inner) {
  // A part with the given root element and the w prefix bound.
  return std::string("<") + root + " xmlns:w=\"" + kW + "\">" + inner + "</" + root + ">";
}

// The labels of the list items, in order.
std::vector<std::string> labels(const std::string& html) {
  std::vector<std::string> out;
  const std::string key = "data-ov-label=\"";
  for (auto at = html.find(key); at != std::string::npos; at = html.find(key, at)) {
    // Each found label moves at past the key, so the next search starts after it.
    at += key.size();
    out.push_back(html.substr(at, html.find('"', at) - at));
  }
  return out;
}

TEST(DocxToHtml, StyleChainGivesBlocksAndRunsWhatDiffersFromTheirBase) {
  HandMade doc;
  doc.rels["rId2"] = "styles|styles.xml";
  doc.rels["rId4"] = "theme|theme/theme1.xml";
  // A theme whose major and minor Latin fonts the theme-font attributes below refer to.
  doc.parts["word/theme/theme1.xml"] =
      "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<a:themeElements><a:fontScheme><a:majorFont><a:latin typeface=\"Calibri Light\"/>"
      "</a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/></a:minorFont>"
      "</a:fontScheme></a:themeElements></a:theme>";
  // The defaults give the minor theme font at 22 half-points. Normal adds 160 twips after each
  // paragraph and an auto line rule of 259 in 240ths.
  doc.parts["word/styles.xml"] = styles(
      "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\"/>"
      "<w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
      "w:val=\"Normal\"/>"
      "<w:pPr><w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/></w:pPr></w:style>"
      // A résumé's own heading style, known only by its outline level.
      "<w:style w:type=\"paragraph\" w:styleId=\"Objective\"><w:name w:val=\"Objective\"/>"
      "<w:basedOn w:val=\"Normal\"/><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr>"
      "<w:rPr><w:rFonts w:asciiTheme=\"majorHAnsi\"/><w:color w:val=\"2F5496\"/>"
      "<w:sz w:val=\"32\"/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:name w:val=\"Quote\"/>"
      "<w:basedOn w:val=\"Normal\"/><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:i/></w:rPr>"
      "</w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Emph\"><w:name w:val=\"Emph\"/>"
      "<w:rPr><w:b/><w:color w:val=\"FF0000\"/></w:rPr></w:style>");
  doc.body =
      para(run("Objective"), "<w:pStyle w:val=\"Objective\"/>") +
      para(run("Plain ") + run("upright", "<w:i w:val=\"0\"/>"), "<w:pStyle w:val=\"Quote\"/>") +
      para(run("E", "<w:rStyle w:val=\"Emph\"/>") +
               run("H",
                   "<w:rFonts w:ascii=\"Courier New\"/><w:sz w:val=\"28\"/>"
                   "<w:highlight w:val=\"yellow\"/><w:u w:val=\"single\"/>") +
               run(" auto", "<w:color w:val=\"auto\"/><w:u w:val=\"none\"/>"),
           "<w:ind w:left=\"720\" w:hanging=\"360\"/>") +
      para(run("Outline by hand"), "<w:outlineLvl w:val=\"2\"/>") +
      para(run("Body text level"), "<w:outlineLvl w:val=\"9\"/>") + "<w:sectPr/>";
  const DocxHtml r = doc.convert();
  // The heading gets the major theme font, 32 half-points as 16pt, and its colour. Quote is
  // centred and italic, so a run turning italic off gets font-style:normal. 720 twips of indent is
  // 36pt, and the 360 hanging is -18pt. Direct formatting adds family, 28 half-points as 14pt,
  // highlight and underline, while colour auto and underline none add nothing. Outline level 2 is
  // an h3; level 9 is body text.
  EXPECT_EQ(r.html,
            "<h1 style=\"font-family:'Calibri Light';font-size:16pt;color:#2f5496\">Objective</h1>"
            "<p style=\"text-align:center;font-style:italic\">Plain "
            "<span style=\"font-style:normal\">upright</span></p>"
            "<p style=\"margin-left:36pt;text-indent:-18pt\"><span style=\"color:#ff0000\">"
            "<strong>E</strong></span><span style=\"font-family:'Courier New';font-size:14pt;"
            "background-color:#ffff00\"><u>H</u></span> auto</p>"
            "<h3>Outline by hand</h3><p>Body text level</p>");
  // What Normal and the defaults give sits only in the base style: 22 half-points is 11pt, 160
  // twips is 8pt, and 259/240 is about 1.079, written 1.08.
  EXPECT_EQ(r.layout.baseStyle,
            "font-family:'Calibri';font-size:11pt;text-align:left;margin-bottom:8pt;"
            "line-height:1.08");
  EXPECT_TRUE(r.messages.empty()) << r.messages.front();
}

TEST(DocxToHtml, ListLabelsAsTheDocumentNumbersThem) {
  HandMade doc;
  doc.rels["rId3"] = "numbering|numbering.xml";
  auto level = [](int ilvl, const std::string& fmt, const std::string& text,
                  const std::string& extra = "") {
    // A level starting at 1, with its format, its label text and any extra properties.
    return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:start w:val=\"1\"/>" +
           "<w:numFmt w:val=\"" + fmt + "\"/><w:lvlText w:val=\"" + text + "\"/>" + extra +
           "</w:lvl>";
  };
  // Abstract 0 has decimal, letters before ')' and roman numerals in parentheses. Abstract 1 has a
  // second level showing both numbers, with lvlRestart 0. Abstract 2 has a symbol-font bullet and
  // a chineseCounting level that puts %2 between two fixed characters.
  doc.parts["word/numbering.xml"] = part(
      "w:numbering",
      "<w:abstractNum w:abstractNumId=\"0\">" + level(0, "decimal", "%1.") +
          level(1, "lowerLetter", "%2)") + level(2, "lowerRoman", "(%3)") +
          "</w:abstractNum><w:abstractNum w:abstractNumId=\"1\">" + level(0, "decimal", "%1.") +
          level(1, "decimal", "%1.%2.", "<w:lvlRestart w:val=\"0\"/>") +
          "</w:abstractNum><w:abstractNum w:abstractNumId=\"2\">" +
          level(0, "bullet", "\xEF\x82\xB7", "<w:rPr><w:rFonts w:ascii=\"Symbol\"/></w:rPr>") +
          level(1, "chineseCounting", "\xE7\xAC\xAC%2\xE7\xAB\xA0") +
          "</w:abstractNum>"
          "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
          "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/>"
          "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\"/></w:lvlOverride></w:num>"
          "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/>"
          "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"10\"/></w:lvlOverride></w:num>"
          "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"0\"/></w:num>"
          "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"1\"/></w:num>"
          "<w:num w:numId=\"6\"><w:abstractNumId w:val=\"2\"/></w:num>");
  auto item = [](const std::string& text, int numId, int ilvl) {
    // A list paragraph at the given numId and level.
    return para(run(text), "<w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) +
                               "\"/><w:numId w:val=\"" + std::to_string(numId) + "\"/></w:numPr>");
  };
  doc.body =
      item("one", 1, 0) + item("sub", 1, 1) + item("sub", 1, 1) + item("deep", 1, 2) +
      item("two", 1, 0) + item("sub again", 1, 1) + para(run("interrupting")) +
      item("three", 1, 0) + item("another instance", 4, 0) + item("Restarted to 1 from 5", 2, 0) +
      item("then", 2, 0) + item("Jump to new list at 10", 3, 0) + item("Carrying on @ 11", 3, 0) +
      item("a", 5, 0) + item("no restart", 5, 1) + item("b", 5, 0) + item("still counting", 5, 1) +
      item("bullet", 6, 0) + item("chapter", 6, 1) + item("chapter", 6, 1);
  const DocxHtml r = doc.convert();
  // num 1 keeps counting through the interrupting paragraph (3.), and num 4, sharing abstract 0
  // with no override, goes on from there (4.). num 2's startOverride of 1 begins again at 1.; num
  // 3's of 10 begins at 10. With lvlRestart 0, num 5's second level never restarts, so "2.2."
  // follows "2.". num 6's symbol bullet comes out as a plain bullet.
  EXPECT_EQ(labels(r.html),
            (std::vector<std::string>{"1.", "a)", "b)", "(i)", "2.", "a)", "3.", "4.", "1.", "2.",
                                      "10.", "11.", "1.", "1.1.", "2.", "2.2.", "\u2022",
                                      "\u7b2c\u4e00\u7ae0", "\u7b2c\u4e8c\u7ae0"}));
  // The interrupting paragraph closes the list; the number goes on after it.
  EXPECT_NE(r.html.find("</ol><p>interrupting</p><ol><li data-ov-label=\"3.\" value=\"3\">"),
            std::string::npos)
      << r.html;
}

TEST(DocxToHtml, ListNumberFormats) {
  const struct {
    int value;
    const char* format;
    const char* text;
  } cases[] = {
      {1, "decimal", "1"},
      {4, "lowerLetter", "d"},
      {28, "upperLetter", "BB"},
      {14, "lowerRoman", "xiv"},
      {1999, "upperRoman", "MCMXCIX"},
      {7, "decimalZero", "07"},
      {12, "decimalZero", "12"},
      {10, "chineseCounting", "\u5341"},
      {21, "chineseCounting", "\u4e8c\u5341\u4e00"},
      {105, "chineseCountingThousand", "\u4e00\u767e\u96f6\u4e94"},
      {3, "ideographTraditional", "\u4e19"},
      {2, "decimalEnclosedCircle", "\u2461"},
      {5, "none", ""},
      {6, "somethingNew", "6"},
  };
  // An unknown format falls back to decimal, "none" gives no text, and decimalZero pads only below
  // 10.
  for (const auto& c : cases) EXPECT_EQ(formatListNumber(c.value, c.format), c.text) << c.format;
}

TEST(DocxToHtml, PageSizeMarginsHeadersAndFootersOfTheLastSection) {
  HandMade doc;
  const std::string hdr = "xmlns:w=\"" + std::string(kW) + "\"";
  doc.rels["rId10"] = "header|header1.xml";
  doc.rels["rId11"] = "header|header2.xml";
  doc.rels["rId12"] = "footer|footer1.xml";
  doc.rels["rId13"] = "footer|footer2.xml";
  doc.parts["word/header1.xml"] = part("w:hdr", para(run("Running head", "<w:b/>")));
  doc.parts["word/header2.xml"] = part("w:hdr", para(run("Cover head")));
  doc.parts["word/footer1.xml"] = part("w:ftr", para(run("Page footer")));
  doc.parts["word/footer2.xml"] = part("w:ftr", para(run("Even footer")));
  // The last section has default and first headers, default and even footers, a letter-size page
  // in twips, margins with a negative bottom, and titlePg turning on the first-page header.
  doc.body = para(run("Body")) +
             "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId10\"/>"
             "<w:headerReference w:type=\"first\" r:id=\"rId11\"/>"
             "<w:footerReference w:type=\"default\" r:id=\"rId12\"/>"
             "<w:footerReference w:type=\"even\" r:id=\"rId13\"/>"
             "<w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
             "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"-1440\" w:left=\"1800\"/>"
             "<w:titlePg/></w:sectPr>";
  const DocxHtml r = doc.convert();
  EXPECT_EQ(r.html, "<p>Body</p>");
  // Twips over 20: 12240 gives 612pt, 1440 gives 72 and 1800 gives 90. The bottom margin of -1440
  // is measured as 72.
  EXPECT_EQ(r.layout.pageWidthPt, 612);
  EXPECT_EQ(r.layout.marginTopPt, 72);
  EXPECT_EQ(r.layout.marginRightPt, 90);
  EXPECT_EQ(r.layout.marginBottomPt, 72);  // a negative bottom margin still measures
  EXPECT_EQ(r.layout.header, "<p><strong>Running head</strong></p>");
  EXPECT_EQ(r.layout.firstHeader, "<p>Cover head</p>");
  EXPECT_EQ(r.layout.footer, "<p>Page footer</p>");
  // No first footer is referenced, so it stays empty even with titlePg.
  EXPECT_EQ(r.layout.firstFooter, "");
  // Even pages share the default footer unless the settings say otherwise.
  EXPECT_EQ(r.layout.evenFooter, "");
  EXPECT_TRUE(r.messages.empty());
  // The layout serialises as a JSON object that opens with baseStyle.
  EXPECT_EQ(docxLayoutJson(r.layout).substr(0, 13), "{\"baseStyle\":");
  HandMade evenPages = doc;
  evenPages.rels["rId14"] = "settings|settings.xml";
  evenPages.parts["word/settings.xml"] = part("w:settings", "<w:evenAndOddHeaders/>");
  // With evenAndOddHeaders in the settings, the even footer is used.
  EXPECT_EQ(evenPages.convert().layout.evenFooter, "<p>Even footer</p>");

  // A header of an earlier section is not shown, and the note says so.
  HandMade sections = doc;
  sections.rels["rId15"] = "header|header3.xml";
  sections.parts["word/header3.xml"] = part("w:hdr", para(run("Old head")));
  sections.body = para(run("One"), "<w:sectPr><w:headerReference w:type=\"default\" "
                                   "r:id=\"rId15\"/></w:sectPr>") +
                  doc.body;
  // An earlier section's own header is dropped with exactly this one message and nothing else.
  EXPECT_EQ(sections.convert().messages,
            std::vector<std::string>{"Headers and footers of earlier sections are not shown"});

  // Without a first-page setting the first-page header stays out; a header part that
  // is missing or damaged costs a note, not the document.
  HandMade plain = doc;
  plain.parts.erase("word/header1.xml");
  // The default header's part is erased, titlePg is absent, and the page width is far out of
  // range, which gives 0.
  plain.body = para(run("Body")) +
               "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId10\"/>"
               "<w:headerReference w:type=\"first\" r:id=\"rId11\"/>"
               "<w:pgSz w:w=\"99999999\"/></w:sectPr>";
  const DocxHtml p = plain.convert();
  EXPECT_EQ(p.layout.header, "");
  EXPECT_EQ(p.layout.firstHeader, "");
  EXPECT_EQ(p.layout.pageWidthPt, 0);
  EXPECT_TRUE(hasMessageWith(p, "Part missing"));
}

TEST(DocxToHtml, CellWidthsFromTheGridAlignmentAndShading) {
  HandMade doc;
  // The grid has two columns, while the second row has three cells.
  doc.body =
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"2880\"/><w:gridCol w:w=\"1440\"/></w:tblGrid>"
      "<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/><w:vAlign w:val=\"center\"/>"
      "<w:shd w:val=\"clear\" w:fill=\"D9D9D9\"/></w:tcPr>" +
      para(run("wide")) +
      "</w:tc></w:tr><w:tr><w:tc><w:tcPr><w:shd w:fill=\"auto\"/><w:vAlign w:val=\"top\"/>"
      "</w:tcPr>" +
      para(run("a")) + "</w:tc><w:tc>" + para(run("b")) + "</w:tc><w:tc>" + para(run("beyond")) +
      "</w:tc></w:tr></w:tbl>";
  // The spanning cell is 2880 + 1440 = 4320 twips, or 216pt. a is 144pt and b 72pt from their
  // columns, and the cell beyond the grid gets no width. Centre alignment becomes
  // vertical-align:middle; top alignment and an auto fill add nothing.
  EXPECT_EQ(doc.convert().html,
            "<table><tr><td colspan=\"2\" style=\"width:216pt;vertical-align:middle;"
            "background-color:#d9d9d9\"><p>wide</p></td></tr><tr><td style=\"width:144pt\">"
            "<p>a</p></td><td style=\"width:72pt\"><p>b</p></td><td><p>beyond</p></td></tr>"
            "</table>");
}

TEST(DocxToHtml, TablesWithASoundGridAreLaidOutFromIt) {
  // One row of three cells, matched against each grid.
  const std::string cells = "<w:tr><w:tc>" + para(run("a")) + "</w:tc><w:tc>" + para(run("b")) +
                            "</w:tc><w:tc>" + para(run("c")) + "</w:tc></w:tr>";
  auto grid = [](std::initializer_list<const char*> widths) {
    std::string g = "<w:tblGrid>";
    for (const char* w : widths) g += std::string("<w:gridCol w:w=\"") + w + "\"/>";
    return g + "</w:tblGrid>";
  };
  struct Case {
    const char* what;
    std::string grid;
    std::string start;  // the table's start up to its first row
  };
  const std::string plain = "<table><tr>";
  // A sound grid gives the table its total width, a fixed layout and each column's share. 2880 +
  // 1440 + 1440 = 5760 twips is 288pt, split 50/25/25. Three 1000-twip columns are 150pt in
  // thirds, written 33.333%. Every other grid leaves the table tag plain.
  const Case cases[] = {
      {"every column has a width: shares of the whole", grid({"2880", "1440", "1440"}),
       "<table style=\"width:288pt;table-layout:fixed\"><colgroup><col style=\"width:50%\">"
       "<col style=\"width:25%\"><col style=\"width:25%\"></colgroup><tr>"},
      {"shares round to thousandths", grid({"1000", "1000", "1000"}),
       "<table style=\"width:150pt;table-layout:fixed\"><colgroup><col style=\"width:33.333%\">"
       "<col style=\"width:33.333%\"><col style=\"width:33.333%\"></colgroup><tr>"},
      {"no grid", "", plain},
      {"fewer grid columns than the cells use", grid({"1440", "1440"}), plain},
      {"more grid columns than the cells use", grid({"1440", "1440", "1440", "1440"}), plain},
      {"a column without a usable width", grid({"1440", "x", "1440"}), plain},
      {"a zero-width column", grid({"1440", "0", "1440"}), plain},
      {"wider than any page", grid({"31680", "31680", "31680", "31680", "31680", "31680", "31680"}),
       plain},
  };
  for (const Case& c : cases) {
    HandMade doc;
    doc.body = "<w:tbl>" + c.grid + cells + "</w:tbl>";
    const std::string html = doc.convert().html;
    // Only the markup before the first cell is compared.
    EXPECT_EQ(html.substr(0, html.find("<td")), c.start) << c.what;
  }
}

TEST(DocxToHtml, RefusesWhatIsNoWordPackage) {
  // Empty input, bare markup that is no package, a spreadsheet package, and a document whose XML
  // is not closed.
  const std::vector<std::vector<uint8_t>> refused = {
      {},
      {'<', 'h', 't', 'm', 'l', '>'},
      fixture("../containers/sheet.xlsx"),
      [] {
        HandMade doc;
        doc.body = "<w:p><w:r><w:t>unclosed";
        return doc.bytes();
      }(),
  };
  for (const auto& bytes : refused) {
    EXPECT_THROW(convertDocxToHtml(bytes), ContainerError);
  }
}

// --- Toggles, capitals, theme colours and cell borders ----------------------------------

constexpr const char* kTheme =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
    "<a:themeElements><a:clrScheme name=\"Office\"><a:dk1><a:sysClr val=\"windowText\" "
    "lastClr=\"000000\"/></a:dk1><a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2><a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1><a:accent2><a:srgbClr val=\"ED7D31\"/>"
    "</a:accent2></a:clrScheme></a:themeElements></a:theme>";

TEST(DocxToHtml, TogglesCombineThroughTheStylesAndDirectFormattingIsAbsolute) {
  HandMade doc;
  doc.rels["rId2"] = "styles|styles.xml";
  // Loud sets bold and capitals on the paragraph. NotBold turns bold off over a base that sets
  // bold and small capitals. Bold sets bold and italic and turns capitals off.
  doc.parts["word/styles.xml"] = styles(
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
      "w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Loud\"><w:name w:val=\"Loud\"/>"
      "<w:rPr><w:b/><w:caps/></w:rPr></w:style>"
      // Its base sets bold; the nearest setting of the chain holds (off here).
      "<w:style w:type=\"character\" w:styleId=\"BaseBold\"><w:name w:val=\"BaseBold\"/>"
      "<w:rPr><w:b/><w:smallCaps/></w:rPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"NotBold\"><w:name w:val=\"NotBold\"/>"
      "<w:basedOn w:val=\"BaseBold\"/><w:rPr><w:b w:val=\"0\"/></w:rPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Bold\"><w:name w:val=\"Bold\"/>"
      "<w:rPr><w:b/><w:i/><w:caps w:val=\"0\"/></w:rPr></w:style>");
  const std::string loud = "<w:pStyle w:val=\"Loud\"/>";
  doc.body =
      // Bold in the paragraph style and in the character style: they cancel out.
      para(run("a", "<w:rStyle w:val=\"Bold\"/>"), loud) +
      // Direct formatting wins whatever the styles say.
      para(run("b", "<w:rStyle w:val=\"Bold\"/><w:b/>"), loud) +
      // A toggle set off in a character style leaves the paragraph's on.
      para(run("c", "<w:rStyle w:val=\"NotBold\"/>"), loud) +
      // On a plain paragraph the character style switches bold on; small capitals from its
      // base.
      para(run("d", "<w:rStyle w:val=\"Bold\"/>") + run("e", "<w:rStyle w:val=\"NotBold\"/>")) +
      para(run("f", "<w:caps w:val=\"0\"/>"), loud);
  const DocxHtml r = doc.convert();
  // Bold from both the paragraph and the character style gives font-weight:normal on a's span,
  // while the character style's capitals-off leaves the paragraph's capitals on. c and e show only
  // the small capitals NotBold inherits, and the direct caps-off in f writes text-transform:none.
  EXPECT_EQ(r.html,
            "<p style=\"font-weight:bold;text-transform:uppercase\"><span "
            "style=\"font-weight:normal\"><em>a</em></span></p>"
            "<p style=\"font-weight:bold;text-transform:uppercase\"><em>b</em></p>"
            "<p style=\"font-weight:bold;text-transform:uppercase\"><span "
            "style=\"font-variant:small-caps\">c</span></p>"
            "<p><strong><em>d</em></strong><span style=\"font-variant:small-caps\">e</span></p>"
            "<p style=\"font-weight:bold;text-transform:uppercase\"><span "
            "style=\"text-transform:none\">f</span></p>");
}

TEST(DocxToHtml, ThemeColoursWithTintAndShade) {
  HandMade doc;
  doc.rels["rId4"] = "theme|theme/theme1.xml";
  doc.parts["word/theme/theme1.xml"] = kTheme;
  // a: the theme colour wins over the value beside it. b and c: a shade and a tint applied to
  // accent1. e: text2 maps to dk2. f: lt2 shaded as a run fill.
  doc.body =
      para(run("a", "<w:color w:val=\"FF0000\" w:themeColor=\"accent1\"/>") +
           run("b", "<w:color w:val=\"2F5496\" w:themeColor=\"accent1\" w:themeShade=\"BF\"/>") +
           run("c", "<w:color w:val=\"8EAADB\" w:themeColor=\"accent1\" w:themeTint=\"99\"/>") +
           run("d", "<w:color w:val=\"123456\" w:themeColor=\"accent6\"/>") +
           run("e", "<w:color w:val=\"auto\" w:themeColor=\"text2\"/>") +
           run("f", "<w:shd w:val=\"clear\" w:fill=\"auto\" w:themeFill=\"background2\" "
                    "w:themeFillShade=\"E6\"/>"));
  // d: a theme colour the scheme lacks falls back to the value beside it.
  EXPECT_EQ(doc.convert().html,
            "<p><span style=\"color:#4472c4\">a</span><span style=\"color:#2f5496\">b</span>"
            "<span style=\"color:#8faadc\">c</span><span style=\"color:#123456\">d</span>"
            "<span style=\"color:#44546a\">e</span>"
            "<span style=\"background-color:#d1cfcf\">f</span></p>");
}

TEST(DocxToHtml, ThemeColourNamesFollowTheSettingsColourMapping) {
  HandMade doc;
  doc.rels["rId4"] = "theme|theme/theme1.xml";
  doc.parts["word/theme/theme1.xml"] = kTheme;
  doc.rels["rId14"] = "settings|settings.xml";
  // Light text on a dark background, accent1 drawn as accent2; an unknown slot is ignored.
  doc.parts["word/settings.xml"] = part(
      "w:settings", "<w:clrSchemeMapping w:bg1=\"dark1\" w:t1=\"light1\" w:bg2=\"dark2\" "
                    "w:t2=\"text1\" w:accent1=\"accent2\"/>");
  // text1 maps to light1 and background1 to dark1. text2 keeps dk2, because the value the mapping
  // gives it is no scheme slot. accent1 is drawn as accent2, dark1 is used as named, and
  // background2 follows bg2 to dark2.
  doc.body = para(run("a", "<w:color w:val=\"auto\" w:themeColor=\"text1\"/>") +
                  run("b", "<w:shd w:val=\"clear\" w:fill=\"auto\" w:themeFill=\"background1\"/>") +
                  run("c", "<w:color w:val=\"auto\" w:themeColor=\"text2\"/>") +
                  run("d", "<w:color w:val=\"auto\" w:themeColor=\"accent1\"/>") +
                  run("e", "<w:color w:val=\"auto\" w:themeColor=\"dark1\"/>") +
                  run("f", "<w:color w:val=\"auto\" w:themeColor=\"background2\"/>"));
  EXPECT_EQ(doc.convert().html,
            "<p><span style=\"color:#ffffff\">a</span>"
            "<span style=\"background-color:#000000\">b</span>"
            "<span style=\"color:#44546a\">c</span><span style=\"color:#ed7d31\">d</span>"
            "<span style=\"color:#000000\">e</span><span style=\"color:#44546a\">f</span></p>");
}

// Each cell's shading ("-" for none), row by row, of every table in `html`.
std::vector<std::string> cellFills(const std::string& html) {
  std::vector<std::string> fills;
  std::string row;
  // Every tag starting with "<t" is visited. A "<tr>" closes the row gathered so far, and only
  // "<td" tags add a cell.
  for (std::size_t at = html.find("<t"); at != std::string::npos; at = html.find("<t", at + 1)) {
    if (html.compare(at, 4, "<tr>") == 0 && !row.empty()) fills.push_back(std::exchange(row, ""));
    if (html.compare(at, 3, "<td") != 0) continue;
    const std::string tag = html.substr(at, html.find('>', at) - at);
    const auto fill = tag.find("background-color:#");
    // 18 is the length of "background-color:#", so the six characters after it are the fill.
    row += (row.empty() ? "" : " ") + (fill == std::string::npos ? "-" : tag.substr(fill + 18, 6));
  }
  if (!row.empty()) fills.push_back(row);
  return fills;
}

TEST(DocxToHtml, TableStylePartsApplyWhereTheTableLookAsks) {
  HandMade doc;
  doc.rels["rId2"] = "styles|styles.xml";
  // A conditional part with a cell fill and optional cell borders.
  auto part = [](const char* type, const char* fill, const std::string& borders = "") {
    return std::string("<w:tblStylePr w:type=\"") + type + "\"><w:tcPr>" + borders +
           "<w:shd w:val=\"clear\" w:fill=\"" + fill + "\"/></w:tcPr></w:tblStylePr>";
  };
  doc.parts["word/styles.xml"] =
      styles("<w:style w:type=\"table\" w:styleId=\"Fancy\"><w:name w:val=\"Fancy\"/>" +
             part("firstRow", "111111") + part("lastRow", "222222") +
             part("firstCol", "333333",
                  "<w:tcBorders><w:right w:val=\"single\" w:sz=\"16\" w:color=\"FF0000\"/>"
                  "</w:tcBorders>") +
             part("lastCol", "444444") + part("band1Horz", "AAAAAA") + part("band2Horz", "BBBBBB") +
             part("band1Vert", "CCCCCC") + part("band2Vert", "DDDDDD") + part("nwCell", "555555") +
             "</w:style>");
  auto table = [&](const std::string& look, int rows) {
    // A three-column table with the given number of rows; the cell at row 2, column 2 has its own
    // white fill.
    std::string t = "<w:tbl><w:tblPr><w:tblStyle w:val=\"Fancy\"/>" + look + "</w:tblPr>";
    for (int r = 0; r < rows; ++r) {
      t += "<w:tr>";
      for (int c = 0; c < 3; ++c) {
        // One cell's own shading wins over every part.
        const std::string own =
            r == 2 && c == 2 ? "<w:tcPr><w:shd w:val=\"clear\" w:fill=\"FFFFFF\"/></w:tcPr>" : "";
        t += "<w:tc>" + own + para(run("x")) + "</w:tc>";
      }
      t += "</w:tr>";
    }
    return t + "</w:tbl>";
  };
  doc.body =
      table(
          "<w:tblLook w:firstRow=\"1\" w:lastRow=\"1\" w:firstColumn=\"1\" w:lastColumn=\"0\" "
          "w:noHBand=\"0\" w:noVBand=\"1\"/>",
          4) +
      // The older hexadecimal look: header row, no banded columns; rows band from the second.
      table("<w:tblLook w:val=\"0420\"/>", 4) +
      // Banded columns only; and no look at all asks for no part.
      table("<w:tblLook w:val=\"0200\"/>", 1) + table("", 1);
  const std::string html = doc.convert().html;
  // Table one: the corner cell takes nwCell, the first column takes 333333 below it, bands
  // alternate from the second row, and the last row's first cell stays in the first column. Table
  // two (0420): a header row, no first column, and bands from the second row. Table three (0200):
  // no horizontal bands, so the columns band cccccc, dddddd, cccccc. Table four has no look and no
  // fill.
  EXPECT_EQ(cellFills(html),
            (std::vector<std::string>{
                // The corner, then the header row; the first column wins
                // over the bands and over the total row.
                "555555 111111 111111", "333333 aaaaaa aaaaaa", "333333 bbbbbb ffffff",
                "333333 222222 222222", "111111 111111 111111", "aaaaaa aaaaaa aaaaaa",
                "bbbbbb bbbbbb ffffff", "aaaaaa aaaaaa aaaaaa", "cccccc dddddd cccccc", "- - -"}));
  // The first column's right edge is its cells' right border.
  EXPECT_NE(
      html.find(
          "border-right:2pt solid #ff0000\"><p>x</p></td><td style=\"background-color:#aaaaaa"),
      std::string::npos);
}

TEST(DocxToHtml, TableStyleRunPropertiesReachTheCellsTheyApplyTo) {
  HandMade doc;
  doc.rels["rId2"] = "styles|styles.xml";
  // A whole-table colour, and a first-row part with bold white text, a run fill and a cell fill.
  doc.parts["word/styles.xml"] = styles(
      "<w:style w:type=\"table\" w:styleId=\"Dark\"><w:name w:val=\"Dark\"/>"
      "<w:rPr><w:color w:val=\"333333\"/></w:rPr>"
      "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/><w:color w:val=\"FFFFFF\"/>"
      "<w:shd w:val=\"clear\" w:fill=\"00FF00\"/></w:rPr><w:tcPr><w:shd w:val=\"clear\" "
      "w:fill=\"000080\"/></w:tcPr></w:tblStylePr></w:style>");
  doc.body =
      "<w:tbl><w:tblPr><w:tblStyle w:val=\"Dark\"/><w:tblLook w:firstRow=\"1\"/></w:tblPr>"
      "<w:tr><w:tc>" +
      para(run("head")) + "</w:tc></w:tr><w:tr><w:tc>" + para(run("body")) +
      "</w:tc></w:tr></w:tbl>";
  const std::string html = doc.convert().html;
  // The header row: bold white on its fill (the run shading does not paint the cell); the
  // body: the whole table's colour only.
  EXPECT_NE(
      html.find("<td style=\"background-color:#000080;color:#ffffff;font-weight:bold\"><p>head"),
      std::string::npos)
      << html;
  EXPECT_NE(html.find("<td style=\"color:#333333\"><p>body"), std::string::npos) << html;
}

TEST(DocxToHtml, CellBordersFromTheTableStyleTheTableAndTheCell) {
  HandMade doc;
  doc.rels["rId2"] = "styles|styles.xml";
  doc.rels["rId4"] = "theme|theme/theme1.xml";
  doc.parts["word/theme/theme1.xml"] = kTheme;
  // Border sizes are eighths of a point, so 4 gives 0.5pt; colour auto is drawn black.
  const std::string single = "w:val=\"single\" w:sz=\"4\" w:color=\"auto\"";
  // The style draws every edge, and its first-row part thickens that row's bottom edge in accent1.
  doc.parts["word/styles.xml"] = styles(
      "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid\"/><w:tblPr>"
      "<w:tblBorders><w:top " + single + "/><w:left " + single + "/><w:bottom " + single +
      "/><w:right " + single + "/><w:insideH " + single + "/><w:insideV " + single +
      "/></w:tblBorders></w:tblPr>"
      "<w:tblStylePr w:type=\"firstRow\"><w:tcPr><w:tcBorders><w:bottom w:val=\"single\" "
      "w:sz=\"12\" w:themeColor=\"accent1\"/></w:tcBorders></w:tcPr></w:tblStylePr></w:style>");
  auto table = [&](const std::string& look) {
    // Each table overrides insideV with nil, so inner vertical edges read none. Cell c gives its
    // own top and its end, which is its right edge here.
    return "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/>" + look +
           "<w:tblBorders><w:insideV w:val=\"nil\"/></w:tblBorders></w:tblPr>"
           "<w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"1440\"/></w:tblGrid>"
           "<w:tr><w:tc>" + para(run("a")) + "</w:tc><w:tc>" + para(run("b")) + "</w:tc></w:tr>"
           "<w:tr><w:tc><w:tcPr><w:tcBorders><w:top w:val=\"double\" w:sz=\"6\" "
           "w:color=\"FF0000\"/><w:end w:val=\"dashed\" w:sz=\"8\" w:color=\"00FF00\"/>"
           "</w:tcBorders></w:tcPr>" + para(run("c")) + "</w:tc><w:tc>" + para(run("d")) +
           "</w:tc></w:tr></w:tbl>";
  };
  // The first table asks for the first row, the second uses look 0000 so no part applies, and the
  // third has no style and no borders.
  doc.body = table("<w:tblLook w:val=\"04A0\" w:firstRow=\"1\"/>") +
             table("<w:tblLook w:val=\"0000\"/>") +
             "<w:tbl><w:tr><w:tc>" + para(run("plain")) + "</w:tc></w:tr></w:tbl>";
  const std::string html = doc.convert().html;
  const std::string s = "0.5pt solid #000000";
  auto cell = [](const std::string& top, const std::string& left, const std::string& bottom,
                 const std::string& right) {
    // Every cell is 1440 twips, or 72pt, followed by its four edges in this order.
    return "width:72pt;border-top:" + top + ";border-left:" + left + ";border-bottom:" + bottom +
           ";border-right:" + right;
  };
  // Row one: the bottom edge of a and b is the first-row part's 12 eighths, 1.5pt in accent1, and
  // the edge between them is none on both sides. Row two: c's double top is 6 eighths, 0.75pt, its
  // dashed end is 1pt, and d's left edge is none.
  const std::string withHeadRow =
      "<table style=\"width:144pt;table-layout:fixed\"><colgroup><col style=\"width:50%\">"
      "<col style=\"width:50%\"></colgroup><tr><td style=\"" +
      cell(s, s, "1.5pt solid #4472c4", "none") + "\"><p>a</p></td>" + "<td style=\"" +
      cell(s, "none", "1.5pt solid #4472c4", s) + "\"><p>b</p></td></tr>" + "<tr><td style=\"" +
      cell("0.75pt double #ff0000", s, s, "1pt dashed #00ff00") + "\"><p>c</p></td><td style=\"" +
      cell(s, "none", s, s) + "\"><p>d</p></td></tr></table>";
  std::string withoutHeadRow = withHeadRow;
  // Without the first-row part, each 19-character accent border becomes the plain single line.
  for (auto at = withoutHeadRow.find("1.5pt solid #4472c4"); at != std::string::npos;
       at = withoutHeadRow.find("1.5pt solid #4472c4")) {
    withoutHeadRow.replace(at, 19, s);
  }
  // A table the document gives no borders keeps the page's own cell lines.
  EXPECT_EQ(html, withHeadRow + withoutHeadRow + "<table><tr><td><p>plain</p></td></tr></table>");
}

}  // namespace
}  // namespace orvane::word
