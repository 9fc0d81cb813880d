// The save of the Word page: paragraphs patched in place, the package patched against its
// original (a LibreOffice document), pages written anew, and what the save refuses.
#include "word/word_save.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "containers/compound_file.h"
#include "containers/tests/cfb_builder.h"
#include "containers/zip_package.h"
#include "sheet/read_workbook.h"
#include "sheet/workbook.h"
#include "slides/legacy_ppt_reader.h"
#include "word/block_anchor.h"
#include "word/doc_to_html.h"
#include "word/docx_patch_paragraph.h"
#include "word/docx_to_html.h"
#include "word/legacy_word_reader.h"
#include "word/page_markup.h"
#include "word/word_error.h"
#include "word_test_support.h"

namespace orvane::word {
namespace {

using Bytes = std::vector<uint8_t>;
// The WordprocessingML namespace bound to the w: prefix in the paragraphs patch builds, so
// patchParagraph sees the names a real document uses.
constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Serializes a node with no indentation through a pugi::xml_writer that appends to a string, so
// tests can search the exact XML the save produced.
std::string print(pugi::xml_node n) {
  struct Out : pugi::xml_writer {
    std::string s;
    void write(const void* d, size_t n) override { s.append(static_cast<const char*>(d), n); }
  } out;
  n.print(out, "", pugi::format_raw);
  return out.s;
}

// Runs and marks of a paragraph in order: "text(b)" for a bold run, "[pic]", "[fn]",
// "#bookmarkStart", "#begin" for field characters; runs joined by "|".
std::string describe(pugi::xml_node p) {
  std::string out;
  // Joins entries with "|" only between them, so the first entry has no leading separator.
  auto add = [&](const std::string& s) { out += (out.empty() ? "" : "|") + s; };
  for (pugi::xml_node n = p.first_child(); n; n = n.next_sibling()) {
    const std::string name = n.name();
    // Paragraph properties are skipped; only content and marks are described.
    if (name == "w:pPr") continue;
    // A hyperlink is described by recursion, with its inner runs wrapped in "<link:...>".
    if (name == "w:hyperlink") {
      add("<link:" + describe(n) + ">");
      continue;
    }
    // Any other non-run child, such as a bookmark, shows as '#' plus its name without the
    // two-character "w:" prefix.
    if (name != "w:r") {
      add("#" + name.substr(2));
      continue;
    }
    std::string text;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      const std::string cn = c.name();
      if (cn == "w:t") text += c.child_value();
      if (cn == "w:tab") text += "\t";
      if (cn == "w:drawing") text += "[pic]";
      if (cn == "w:footnoteReference") text += "[fn]";
      if (cn == "w:fldChar") text += "#" + std::string(c.attribute("w:fldCharType").value());
      if (cn == "w:instrText") text += "#instr";
    }
    const pugi::xml_node rPr = n.child("w:rPr");
    // A property counts as on when its element exists and w:val is neither "0" nor "false". A
    // missing w:val reads as "" and counts as on, as <w:b/> needs. A missing rPr yields a null
    // child, so the property is off.
    auto on = [&](const char* prop) {
      const pugi::xml_node e = rPr.child(prop);
      const std::string v = e.attribute("w:val").value();
      return e && v != "0" && v != "false";
    };
    if (on("w:b")) text += "(b)";
    if (on("w:i")) text += "(i)";
    if (on("w:u")) text += "(u)";
    add(text);
  }
  return out;
}

// The result of one patch: whether patchParagraph reported a change, describe()'s summary of the
// runs, and the raw XML for failure messages.
struct Patched {
  bool changed;
  std::string runs;
  std::string xml;
};

// Wraps the runs in a w:p that declares the w: namespace. parse_ws_pcdata keeps whitespace-only
// text such as a lone space. The block is parsed inside an XHTML div, so page.root().first_child()
// is the edited block element. copy is passed through unchanged; the split tests set it.
Patched patch(const std::string& runs, const std::string& block, ParagraphCopy copy = {}) {
  pugi::xml_document doc;
  const std::string text = "<w:p xmlns:w=\"" + std::string(kW) + "\">" + runs + "</w:p>";
  EXPECT_TRUE(doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
  PageContent page;
  parsePageContent("<div xmlns=\"http://www.w3.org/1999/xhtml\">" + block + "</div>", page);
  const bool changed = patchParagraph(doc.document_element(), page.root().first_child(), copy);
  return {changed, describe(doc.document_element()), print(doc.document_element())};
}

// A plain run whose trailing space is kept by xml:space, followed by a bold run; most cases edit
// this pair.
const std::string kHelloWorld =
    "<w:r><w:t xml:space=\"preserve\">Hello </w:t></w:r>"
    "<w:r><w:rPr><w:b/></w:rPr><w:t>world</w:t></w:r>";
// A run holding an inline drawing, which describe() shows as "[pic]".
const std::string kPicture =
    "<w:r><w:drawing><wp:inline xmlns:wp=\"wp\"><a:blip xmlns:a=\"a\" r:embed=\"rId5\" "
    "xmlns:r=\"r\"/></wp:inline></w:drawing></w:r>";
// The non-editable notice the page shows in place of a picture; in the block it marks where the
// picture stands.
const std::string kNotice =
    "<div class=\"ov-docx-picture-notice\" contenteditable=\"false\">notice</div>";

TEST(WordSaveParagraph, KeepsWhatTheEditDidNotReach) {
  struct Case {
    const char* what;
    std::string runs, block, expected;
  };
  // Matching works on characters: text that still matches keeps its original run, and typed
  // characters become a new run with that run's properties. "world" to "world!" gives
  // "world(b)|!(b)". " here" to " there" keeps "here" in its run and puts " t" before it. "2024"
  // to "2025" keeps "202" and adds "5".
  const Case cases[] = {
      {"text typed into a bold run takes its properties", kHelloWorld,
       "<p>Hello <strong>world!</strong></p>", "Hello |world(b)|!(b)"},
      {"bold applied on the page is written into the run", kHelloWorld,
       "<p><strong>Hello</strong> <strong>world</strong></p>", "Hello(b)| |world(b)"},
      {"italic taken off and a word removed", "<w:r><w:rPr><w:i/></w:rPr><w:t>very old</w:t></w:r>",
       "<p>old</p>", "old"},
      {"a bold heading's bold run stays bold: the block's style is the paragraph's",
       "<w:r><w:rPr><w:b/></w:rPr><w:t>Title</w:t></w:r>",
       "<h1 style=\"font-weight:bold\">Title changed</h1>", "Title(b)| changed(b)"},
      {"a word typed over another takes its place and its run",
       "<w:r><w:t xml:space=\"preserve\">A </w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"m\"/>"
       "<w:r><w:rPr><w:i/></w:rPr><w:t>cat</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>",
       "<p>A <em>dog</em></p>", "A |#bookmarkStart|dog(i)|#bookmarkEnd"},
      {"underline and a new word typed after the last run", kHelloWorld,
       "<p>Hello <strong>world</strong> <u>again</u></p>", "Hello |world(b)| |again(u)"},
      {"a picture stays where it stands while the words around it change",
       "<w:r><w:t xml:space=\"preserve\">See </w:t></w:r>" + kPicture +
           "<w:r><w:t xml:space=\"preserve\"> here</w:t></w:r>",
       "<p>Look " + kNotice + " there</p>", "Look |[pic]| t|here"},
      {"a picture removed on the page goes",
       "<w:r><w:t xml:space=\"preserve\">See </w:t></w:r>" + kPicture +
           "<w:r><w:t xml:space=\"preserve\"> here</w:t></w:r>",
       "<p>See  here</p>", "See | here"},
      {"bookmarks and a note reference survive an edit beside them",
       "<w:r><w:t xml:space=\"preserve\">One </w:t></w:r><w:bookmarkStart w:id=\"1\" "
       "w:name=\"m\"/><w:r><w:t>two</w:t></w:r><w:bookmarkEnd w:id=\"1\"/><w:r><w:rPr><w:rStyle "
       "w:val=\"FootnoteReference\"/></w:rPr><w:footnoteReference w:id=\"2\"/></w:r>",
       "<p>One six<sup><a href=\"#footnote-2\">[1]</a></sup></p>",
       "One |#bookmarkStart|six|#bookmarkEnd|[fn]"},
      {"a field keeps its characters when its result is edited",
       "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> DATE </w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>2024</w:t></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
       "<p>2025</p>", "#begin|#instr|#separate|202|5|#end"},
      {"text typed at the end of a link stays outside it",
       "<w:hyperlink r:id=\"rId1\" xmlns:r=\"r\"><w:r><w:t>site</w:t></w:r></w:hyperlink>",
       "<p><a href=\"https://e.com/\">site</a> now</p>", "<link:site>| now"},
  };
  // Every case must report a change; the patched XML is printed on failure.
  for (const Case& c : cases) {
    const Patched result = patch(c.runs, c.block);
    EXPECT_TRUE(result.changed) << c.what;
    EXPECT_EQ(result.runs, c.expected) << c.what << "\n" << result.xml;
  }
}

TEST(WordSaveParagraph, UnchangedBlocksAndSplitParagraphs) {
  // The same text and bold as the runs plus a trailing <br/>, which is not counted as a change.
  const Patched same = patch(kHelloWorld, "<p>Hello <strong>world</strong><br/></p>");
  EXPECT_FALSE(same.changed);

  // A paragraph split in two on the page: each half keeps the runs on its side; the section
  // break stays with the last half and a bookmark is not doubled.
  const std::string runs = "<w:pPr><w:jc w:val=\"center\"/><w:sectPr/></w:pPr>" + kHelloWorld +
                           "<w:bookmarkStart w:id=\"3\" w:name=\"b\"/>";
  // With copy {true, false} the patched paragraph is the first half. It keeps the paragraph's
  // centring but not its section break, and only the runs before the split.
  const Patched first = patch(runs, "<p>Hello </p>", {true, false});
  EXPECT_EQ(first.runs, "Hello ");
  EXPECT_NE(first.xml.find("<w:jc w:val=\"center\"/>"), std::string::npos);
  EXPECT_EQ(first.xml.find("w:sectPr"), std::string::npos);
  // With copy {false, true} it is the last half, which takes the sectPr and the trailing bookmark.
  const Patched second = patch(runs, "<p><strong>world</strong></p>", {false, true});
  EXPECT_EQ(second.runs, "world(b)|#bookmarkStart");
  EXPECT_NE(second.xml.find("<w:sectPr"), std::string::npos);
}

TEST(WordSaveAnchors, PageFormAndConverterFormHashAlike) {
  // The browser adds tbody, writes void elements as XML and reorders nothing we hash.
  const std::string html =
      "<table data-ov-block=\"7:1\"><tr><td colspan=\"2\">a &amp; b<br>c</td></tr></table>";
  PageContent page;
  parsePageContent(
      "<div xmlns=\"http://www.w3.org/1999/xhtml\"><table data-ov-block=\"7:2\"><tbody><tr><td "
      "colspan=\"2\">a &amp; b<br/>c</td></tr></tbody></table><li value=\"2\" "
      "data-ov-label=\"2.\">item<ul><li>sub</li></ul></li></div>",
      page);
  const pugi::xml_node table = page.root().first_child();
  // The two forms carry different data-ov-block values (7:1 and 7:2) yet hash alike. The anchor
  // attribute therefore stays out of the hash, as do tbody and the void-element spelling.
  EXPECT_EQ(blockHashOfHtml(html), blockHashOfElement(table));
  // Attribute order does not matter. The list nested in the page's item is not part of that item's
  // hash, since the converter's item has no nested list and still matches.
  EXPECT_EQ(blockHashOfHtml("<li data-ov-label=\"2.\" value=\"2\">item</li>"),
            blockHashOfElement(table.next_sibling()));
  // One added letter in the text changes the hash.
  EXPECT_NE(blockHashOfHtml("<li data-ov-label=\"2.\" value=\"2\">items</li>"),
            blockHashOfElement(table.next_sibling()));
  // anchorValue and parseAnchor round-trip the index 12 and the hash 0xabcdef.
  const auto anchor = parseAnchor(anchorValue(12, 0xabcdef));
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->index, 12u);
  EXPECT_EQ(anchor->hash, 0xabcdefu);
  // Refused forms: empty, no colon, no index, no hash, a non-numeric index, a non-hex hash, and
  // three parts.
  for (const char* bad : {"", "12", ":1", "1:", "x:1", "1:xyz", "1:2:3"}) {
    EXPECT_FALSE(parseAnchor(bad)) << bad;
  }
}

// The features document LibreOffice wrote, its page, and the saved package.
struct Saved {
  // The reloaded saved package, the text of its word/document.xml, and that text parsed for node
  // queries.
  zip::Package package;
  std::string document;
  pugi::xml_document tree;
};

// Reads the fixture once into a function-local static, so every test and every default argument of
// save() shares the same bytes.
const Bytes& features() {
  static const Bytes bytes = [] {
    const std::string path = std::string(ORVANE_FIXTURES_DIR) + "/word-save/features.docx";
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }();
  return bytes;
}

// Wraps page markup in an XHTML-namespaced div, the raw XHTML form parsePageContent takes.
std::string pageOf(const std::string& html) {
  return "<div xmlns=\"http://www.w3.org/1999/xhtml\">" + html + "</div>";
}

// The converter's page as XHTML, with `edit` applied to its HTML text.
std::string featuresPage(const std::function<void(std::string&)>& edit = {}) {
  // Converts the fixture to HTML and lets the test edit it as text. The result goes to
  // parsePageContent as a JSON object with an "html" member, and the parsed page is returned
  // printed as XHTML, the form save() hands to saveWordDocument.
  std::string html = convertDocxToHtml(features()).html;
  if (edit) edit(html);
  PageContent page;
  parsePageContent(nlohmann::json{{"html", html}}.dump(), page);
  return print(page.root());
}

// Saves the page against the original, reloads the output as a ZIP and parses its document.xml.
// The ASSERT ends only this helper, so a caller goes on with an empty tree after a parse failure.
void save(const std::string& xhtml, Saved& out, const Bytes& original = features()) {
  out.package = zip::Package::load(saveWordDocument(original, xhtml));
  out.document = out.package.readText("word/document.xml");
  ASSERT_TRUE(
      out.tree.load_string(out.document.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
}

// The document's text, runs joined.
std::string textOf(const pugi::xml_document& doc) {
  // Concatenates every w:t in document order, so a word split over runs reads whole.
  std::string out;
  for (const auto& t : doc.select_nodes("//w:t")) out += t.node().child_value();
  return out;
}

// Counts occurrences, restarting one character past each match, so overlapping matches count too.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Replaces the first occurrence only and fails the test when it is absent, so an edit aimed at
// text the fixture lacks is reported at once.
void replaceOnce(std::string& s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
}

TEST(WordSavePackage, AnUntouchedPageGivesBackEveryPartUnchanged) {
  const zip::Package original = zip::Package::load(features());
  Saved saved;
  save(featuresPage(), saved);
  // The ZIP writer adds the folder entries a replaced part's path lacks; nothing else is new.
  std::vector<std::string> paths;
  // Folder entries end in '/' and are left out; every other part must match in name, order and
  // bytes, so an unedited page may not even reformat a part.
  for (const std::string& path : saved.package.paths()) {
    if (!path.ends_with("/")) paths.push_back(path);
  }
  EXPECT_EQ(paths, original.paths());
  for (const std::string& path : original.paths()) {
    EXPECT_EQ(saved.package.readBytes(path), original.readBytes(path)) << path;
  }
}

TEST(WordSavePackage, RemovedBlocksGoAndWhatThePageNeverShowedStays) {
  const std::string before = zip::Package::load(features()).readText("word/document.xml");
  Saved saved;
  save(featuresPage([](std::string& html) {
         // The search for the block's opening tag starts 60 characters before "Between the lists",
         // so the text must lie within 60 characters of its <p data-ov-block. The erase runs
         // through the next "</p>" (4 characters).
         const auto p = html.find("<p data-ov-block", html.find("Between the lists") - 60);
         html.erase(p, html.find("</p>", p) + 4 - p);
         // The first table on the page is removed, through "</table>" (8 characters).
         const auto t = html.find("<table");
         html.erase(t, html.find("</table>", t) + 8 - t);
       }),
       saved);
  // The removed paragraph's text is gone and the document has one w:tbl fewer.
  EXPECT_EQ(count(saved.document, "Between the lists"), 0u);
  EXPECT_EQ(count(saved.document, "<w:tbl>"), count(before, "<w:tbl>") - 1);
  // Section breaks are not removed with the blocks around them, and the body still ends with its
  // final sectPr.
  EXPECT_EQ(count(saved.document, "<w:sectPr"), count(before, "<w:sectPr"));
  const pugi::xml_node body = saved.tree.document_element().child("w:body");
  EXPECT_STREQ(body.last_child().name(), "w:sectPr");
  EXPECT_NE(saved.document.find("Quarterly report"), std::string::npos);
}

TEST(WordSavePackage, EditedCellsKeepTheirTableAndNewBlocksAreWritten) {
  const std::string before = zip::Package::load(features()).readText("word/document.xml");
  Saved saved;
  save(featuresPage([](std::string& html) {
         // One cell's text changes; the table and its grid spans and vertical merges must survive
         // as they were.
         replaceOnce(html, "cell b", "cell B");
         // New blocks appended at the end of the page: a paragraph with a link, and two adjacent
         // tables, which the save keeps apart with an empty w:p.
         html +=
             "<p>New <a href=\"https://new.example/\">link</a></p>"
             "<table><tr><td>x</td></tr></table><table><tr><td>y</td></tr></table>";
       }),
       saved);
  EXPECT_EQ(count(textOf(saved.tree), "cell B"), 1u);
  // Equal span and merge counts show the edited table was patched rather than rebuilt.
  EXPECT_EQ(count(saved.document, "w:gridSpan"), count(before, "w:gridSpan"));
  EXPECT_EQ(count(saved.document, "w:vMerge"), count(before, "w:vMerge"));
  // The two new tables stay apart, and the link has its relationship.
  EXPECT_NE(saved.document.find("</w:tbl><w:p/><w:tbl>"), std::string::npos);
  const std::string rels = saved.package.readText("word/_rels/document.xml.rels");
  EXPECT_NE(rels.find("Target=\"https://new.example/\" TargetMode=\"External\""),
            std::string::npos);
  // The appended blocks go before the body's final sectPr, which stays last.
  EXPECT_STREQ(saved.tree.document_element().child("w:body").last_child().name(), "w:sectPr");
}

// The w:p that holds `text` in a saved document.
pugi::xml_node paragraphWith(const pugi::xml_document& doc, const std::string& text) {
  // Returns the nearest w:p above the first w:t that contains the text, or a null node when none
  // does.
  for (const auto& t : doc.select_nodes("//w:t")) {
    if (std::string(t.node().child_value()).find(text) != std::string::npos) {
      pugi::xml_node p = t.node();
      while (p && std::string_view(p.name()) != "w:p") p = p.parent();
      return p;
    }
  }
  return {};
}

// Gives "numId/ilvl" from the paragraph's numPr. An unnumbered or null paragraph gives "/",
// because missing nodes read as empty values.
std::string numbering(pugi::xml_node p) {
  const pugi::xml_node numPr = p.child("w:pPr").child("w:numPr");
  return std::string(numPr.child("w:numId").attribute("w:val").value()) + "/" +
         numPr.child("w:ilvl").attribute("w:val").value();
}

TEST(WordSavePackage, ItemsLinksAndFormattingAddedInsideExistingBlocks) {
  Saved saved;
  save(featuresPage([](std::string& html) {
         // A new item after "second" that holds two nested lists, reaching three levels.
         replaceOnce(html, "second</li>",
                     "second</li><li>extra item<ol><li>under extra<ol><li>deeper still</li>"
                     "</ol></li></ol></li>");
         // A new item in the already nested list, after "sub two".
         replaceOnce(html, "sub two</li>", "sub two</li><li>nested extra</li>");
         replaceOnce(html, "Between the lists.",
                     "Between the <a href=\"https://example.org/x\">lists</a>.");
         // A span carrying colour, background, size and family, and a link whose target uses the
         // javascript: scheme.
         replaceOnce(html, "The WORD to change",
                     "The <span style=\"color:#00ff00;background-color:#ffff00;font-size:16pt;"
                     "font-family:'Courier New'\">WORD</span> to <a "
                     "href=\"javascript:alert(1)\">change</a>");
         // A word change in a paragraph whose runs already carry a colour.
         replaceOnce(html, "Revenue grew", "Income grew");
       }),
       saved);
  const pugi::xml_document& doc = saved.tree;
  // New items take their neighbour's list and level.
  EXPECT_EQ(numbering(paragraphWith(doc, "extra item")), numbering(paragraphWith(doc, "second")));
  EXPECT_EQ(numbering(paragraphWith(doc, "nested extra")),
            numbering(paragraphWith(doc, "sub two")));
  EXPECT_NE(numbering(paragraphWith(doc, "sub two")), numbering(paragraphWith(doc, "second")));
  // The lists nested in a new item follow on the same numbering, a level deeper each.
  const std::string second = numbering(paragraphWith(doc, "second"));
  // The numId is the part before '/'. The new nested lists reuse it at levels 1 and 2 instead of
  // starting numbering of their own.
  const std::string numId = second.substr(0, second.find('/'));
  EXPECT_EQ(second, numId + "/0");
  EXPECT_EQ(numbering(paragraphWith(doc, "under extra")), numId + "/1");
  EXPECT_EQ(numbering(paragraphWith(doc, "deeper still")), numId + "/2");

  // A link added in a paragraph is a hyperlink with its relationship; an unsafe target is not.
  const pugi::xml_node between = paragraphWith(doc, "Between the ");
  const pugi::xml_node link = between.child("w:hyperlink");
  ASSERT_TRUE(link) << print(between);
  EXPECT_STREQ(link.child("w:r").child("w:t").child_value(), "lists");
  const std::string rels = saved.package.readText("word/_rels/document.xml.rels");
  const std::string id = link.attribute("r:id").value();
  EXPECT_NE(rels.find("Id=\"" + id + "\""), std::string::npos);
  EXPECT_NE(rels.find("Target=\"https://example.org/x\" TargetMode=\"External\""),
            std::string::npos);
  // Neither the relationships part nor the "WORD" paragraph carries the javascript link: no
  // relationship names it and no w:hyperlink is written.
  EXPECT_EQ(rels.find("javascript"), std::string::npos);
  const pugi::xml_node justified = paragraphWith(doc, "WORD");
  EXPECT_FALSE(justified.child("w:hyperlink"));

  // Colour, background, size and font go into the run.
  pugi::xml_node word;
  // The last run whose text is exactly "WORD"; the span's text must have become a run of its own.
  for (pugi::xml_node r = justified.child("w:r"); r; r = r.next_sibling("w:r")) {
    if (std::string_view(r.child("w:t").child_value()) == "WORD") word = r;
  }
  ASSERT_TRUE(word) << print(justified);
  const pugi::xml_node rPr = word.child("w:rPr");
  // Colours are written as uppercase hex without '#'; the background goes into w:shd's fill.
  EXPECT_STREQ(rPr.child("w:color").attribute("w:val").value(), "00FF00");
  EXPECT_STREQ(rPr.child("w:shd").attribute("w:fill").value(), "FFFF00");
  // w:sz counts half-points, so 16pt is written as 32.
  EXPECT_STREQ(rPr.child("w:sz").attribute("w:val").value(), "32");
  EXPECT_STREQ(rPr.child("w:rFonts").attribute("w:ascii").value(), "Courier New");

  // The colours the document gave stay where the edit did not reach, and none is added.
  const pugi::xml_node income = paragraphWith(doc, "Incom");
  pugi::xml_document original;
  // The original document.xml is parsed to compare with the unedited "Revenue" paragraph.
  const std::string originalText = zip::Package::load(features()).readText("word/document.xml");
  ASSERT_TRUE(
      original.load_string(originalText.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
  const std::string before = print(paragraphWith(original, "Revenue"));
  // Same number of w:color elements as before, and the original C00000 is among them.
  EXPECT_EQ(count(print(income), "<w:color"), count(before, "<w:color"));
  EXPECT_NE(print(income).find("<w:color w:val=\"C00000\"/>"), std::string::npos);
}

TEST(WordSavePackage, AContentControlWhoseBlocksChangedKeepsItsWrapper) {
  // Builds its own original: the "Between the lists" paragraph is replaced by two copies inside a
  // w:sdt with an alias and id, and the package is regenerated.
  zip::Package package = zip::Package::load(features());
  std::string document = package.readText("word/document.xml");
  const auto text = document.find("Between the lists");
  // The paragraph starts at the later of the nearest "<w:p>" and "<w:p " before the text, covering
  // a paragraph with or without attributes. The trailing space keeps "<w:pPr" from matching.
  std::size_t start = document.rfind("<w:p>", text);
  const std::size_t other = document.rfind("<w:p ", text);
  if (start == std::string::npos || (other != std::string::npos && other > start)) start = other;
  // The end includes "</w:p>" (6 characters).
  const std::size_t end = document.find("</w:p>", text) + 6;
  const std::string paragraph = document.substr(start, end - start);
  document.replace(start, end - start,
                   "<w:sdt><w:sdtPr><w:alias w:val=\"Box\"/><w:id w:val=\"7\"/></w:sdtPr>"
                   "<w:sdtContent>" +
                       paragraph + paragraph + "</w:sdtContent></w:sdt>");
  package.put("word/document.xml", document);
  const Bytes original = package.generate(zip::Method::Deflate);

  std::string html = convertDocxToHtml(original).html;
  // The second copy is found by searching past the first one.
  const auto second = html.find("Between the lists.", html.find("Between the lists.") + 1);
  ASSERT_NE(second, std::string::npos);
  // 18 is the length of "Between the lists.", so only that copy's text is replaced.
  html.replace(second, 18, "Between the lines.");
  PageContent page;
  parsePageContent(nlohmann::json{{"html", html}}.dump(), page);
  Saved saved;
  save(print(page.root()), saved, original);
  // The content control must still be a direct body child with its alias.
  const pugi::xml_node sdt = saved.tree.document_element().child("w:body").child("w:sdt");
  ASSERT_TRUE(sdt);
  EXPECT_STREQ(sdt.child("w:sdtPr").child("w:alias").attribute("w:val").value(), "Box");
  const std::string content = print(sdt.child("w:sdtContent"));
  std::string shown;
  for (const auto& t : sdt.select_nodes(".//w:t")) shown += t.node().child_value();
  EXPECT_EQ(shown, "Between the lists.Between the lines.");
  // Counting both spellings of the paragraph tag finds the two paragraphs whatever attributes they
  // carry: the first unchanged, the second edited.
  EXPECT_EQ(count(content, "<w:p>") + count(content, "<w:p "), 2u);
}

// features.docx with the paragraph that holds `text` replaced by `make(paragraph)`.
Bytes featuresWith(const std::string& text,
                   const std::function<std::string(const std::string&)>& make) {
  // Finds the paragraph as the content-control test does. make receives the old paragraph's XML
  // and returns what replaces it, and the package is rebuilt with Deflate.
  zip::Package package = zip::Package::load(features());
  std::string document = package.readText("word/document.xml");
  const auto at = document.find(text);
  std::size_t start = document.rfind("<w:p>", at);
  const std::size_t other = document.rfind("<w:p ", at);
  if (start == std::string::npos || (other != std::string::npos && other > start)) start = other;
  const std::size_t end = document.find("</w:p>", at) + 6;
  document.replace(start, end - start, make(document.substr(start, end - start)));
  package.put("word/document.xml", document);
  return package.generate(zip::Method::Deflate);
}

TEST(WordSavePackage, TextBoxEditsGoIntoBothFormsOfTheBox) {
  // A txbxContent holding one paragraph of the given words.
  auto box = [](const char* words) {
    return std::string("<w:txbxContent><w:p><w:r><w:t>") + words +
           "</w:t></w:r></w:p></w:txbxContent>";
  };
  // The new host paragraph holds the same box twice inside mc:AlternateContent, once in the wps
  // drawing choice and once in the VML fallback. The original paragraph follows it, so its text
  // stays in the document.
  const Bytes original = featuresWith("Between the lists", [&](const std::string& p) {
    const std::string runs = "<w:r><w:t xml:space=\"preserve\">Host text </w:t></w:r>";
    return "<w:p>" + runs +
           "<w:r><mc:AlternateContent "
           "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
           "<mc:Choice Requires=\"wps\"><w:drawing><wps:txbx>" +
           box("Boxed words") +
           "</wps:txbx></w:drawing></mc:Choice><mc:Fallback><w:pict><v:textbox>" +
           box("Boxed words") +
           "</v:textbox></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>" + p;
  });
  std::string html = convertDocxToHtml(original).html;
  // The converter must show the box text, or the edit would have nothing to reach.
  ASSERT_NE(html.find("Boxed words"), std::string::npos) << html;
  replaceOnce(html, "Boxed words", "Boxed text");
  PageContent page;
  parsePageContent(nlohmann::json{{"html", html}}.dump(), page);
  Saved saved;
  save(print(page.root()), saved, original);
  const pugi::xml_node host = paragraphWith(saved.tree, "Host text");
  ASSERT_TRUE(host);
  std::vector<std::string> boxes;
  for (const auto& b : host.select_nodes(".//w:txbxContent"))
    boxes.push_back(describe(b.node().child("w:p")));
  // Both copies take the edit, each keeping "Boxed " in its run and adding "text". The host text
  // and the following paragraph each appear once, so the box is not also written as body text.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Boxed |text", "Boxed |text"}));
  EXPECT_EQ(count(textOf(saved.tree), "Host text"), 1u);
  EXPECT_EQ(count(textOf(saved.tree), "Between the lists."), 1u);
}

TEST(WordSavePackage, NotesEditedOnThePageAreSavedInTheirParts) {
  const zip::Package original = zip::Package::load(features());
  Saved saved;
  save(featuresPage([](std::string& html) {
         // Formatting added inside the note's existing paragraph.
         replaceOnce(html, "A footnote.", "A <strong>changed</strong> footnote.");
         // A second paragraph typed into the note.
         replaceOnce(html, "\u2191</a></p></li><li id=\"endnote",
                     "\u2191</a></p><p>More on it.</p></li><li id=\"endnote");
       }),
       saved);
  // The endnotes were not edited and keep their bytes.
  EXPECT_EQ(saved.package.readBytes("word/endnotes.xml"), original.readBytes("word/endnotes.xml"));
  const std::string notes = saved.package.readText("word/footnotes.xml");
  pugi::xml_document tree;
  ASSERT_TRUE(tree.load_string(notes.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
  // The edited footnote is the note with w:id 2.
  const pugi::xml_node note = tree.document_element().find_child_by_attribute("w:id", "2");
  ASSERT_TRUE(note);
  std::vector<std::string> paragraphs;
  for (pugi::xml_node p = note.child("w:p"); p; p = p.next_sibling("w:p")) {
    paragraphs.push_back(describe(p));
  }
  // The first paragraph keeps its kept and bold runs apart. The typed paragraph comes out as two
  // runs.
  EXPECT_EQ(paragraphs, (std::vector<std::string>{"A |changed(b)| |footnote.", "More on it|."}));
  // The note's number mark stays, in the first paragraph only.
  EXPECT_EQ(count(notes, "<w:footnoteRef/>"), 1u);
  EXPECT_TRUE(note.child("w:p").child("w:r").child("w:footnoteRef"));
  // The separators are copied as they were.
  const std::string before = original.readText("word/footnotes.xml");
  // Everything before note 2, including the separator notes, is byte-identical.
  EXPECT_EQ(notes.substr(0, notes.find("<w:footnote w:id=\"2\"")),
            before.substr(0, before.find("<w:footnote w:id=\"2\"")));
}

// features.docx with one entry replaced (or removed, for an empty text).
Bytes featuresWithEntry(const std::string& path, const std::function<void(std::string&)>& edit) {
  // The edit receives the part's text. An emptied text removes the part from the package instead
  // of writing an empty one.
  zip::Package package = zip::Package::load(features());
  std::string text = package.readText(path);
  edit(text);
  if (text.empty()) {
    package.remove(path);
  } else {
    package.put(path, text);
  }
  return package.generate(zip::Method::Deflate);
}

// The saved page of `original` with `html` added after its last body block.
void saveWithAdded(const Bytes& original, const std::string& html, Saved& saved) {
  // The added blocks are inserted before the converter's footnote list when there is one,
  // otherwise at the end, so they land in the body rather than among the notes.
  std::string page = convertDocxToHtml(original).html;
  const auto notes = page.find("<ol><li id=\"footnote");
  // Inserting before the notes keeps the added lists out of the note list.
  page.insert(notes == std::string::npos ? page.size() : notes, html);
  PageContent content;
  parsePageContent(nlohmann::json{{"html", page}}.dump(), content);
  save(print(content.root()), saved, original);
}

TEST(WordSavePackage, AWhollyNewListIsNumberedInTheDocumentsNumbering) {
  // An original without a numbering part, for which the save must create one.
  const Bytes withoutNumbering =
      featuresWithEntry("word/numbering.xml", [](std::string& text) { text.clear(); });
  // Removes the relationship with Id rId8. In the expected outcome the save writes
  // word/numbering1.xml and leaves the unreferenced numbering.xml alone.
  const Bytes withoutRelationship =
      featuresWithEntry("word/_rels/document.xml.rels", [](std::string& rels) {
        const auto at = rels.find("<Relationship Id=\"rId8\"");
        rels.erase(at, rels.find("/>", at) + 2 - at);
      });
  // The part is cut before its first w:num, so it is not well-formed.
  const Bytes damaged = featuresWithEntry("word/numbering.xml", [](std::string& text) {
    text.resize(text.find("<w:num "));  // cut short: not well-formed
  });
  struct Case {
    const char* what;
    Bytes original;
    std::string numberingPath;  // empty: the lists stay unnumbered
    // Whether the save must add the numbering relationship and content-type override itself.
    bool created;
  };
  const Case cases[] = {
      {"the document's numbering part", features(), "word/numbering.xml", false},
      {"no numbering part: one is made", withoutNumbering, "word/numbering.xml", true},
      {"a part no relationship names is left alone", withoutRelationship, "word/numbering1.xml",
       true},
      {"a damaged numbering part: unnumbered", damaged, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Saved saved;
    // Three new lists: an ordered one with a nested level and a second item, a bullet list, and an
    // ordered list starting at 3.
    saveWithAdded(c.original,
                  "<ol><li>new one<ol><li>new inner</li></ol></li><li>new two</li></ol>"
                  "<ul><li>new dot</li></ul><ol start=\"3\"><li>new third</li></ol>",
                  saved);
    const pugi::xml_document& doc = saved.tree;
    const std::string one = numbering(paragraphWith(doc, "new one"));
    const std::string dot = numbering(paragraphWith(doc, "new dot"));
    const std::string third = numbering(paragraphWith(doc, "new third"));
    // With a damaged part, each new item has no numPr, so the three numberings join to "///", and
    // the part is kept byte for byte.
    if (c.numberingPath.empty()) {
      EXPECT_EQ(one + dot + third, "///");
      EXPECT_EQ(saved.package.readBytes("word/numbering.xml"),
                zip::Package::load(c.original).readBytes("word/numbering.xml"));
      continue;
    }
    // One list with its nested level; each new list a numbering instance of its own.
    const std::string id = one.substr(0, one.find('/'));
    // The first list's items share one numId: "new one" and "new two" at level 0, "new inner" at
    // level 1. The bullet list and the list starting at 3 each get another numId.
    EXPECT_EQ(one, id + "/0");
    EXPECT_EQ(numbering(paragraphWith(doc, "new inner")), id + "/1");
    EXPECT_EQ(numbering(paragraphWith(doc, "new two")), id + "/0");
    EXPECT_NE(dot.substr(0, dot.find('/')), id);
    EXPECT_NE(third.substr(0, third.find('/')), id);

    const std::string part = saved.package.readText(c.numberingPath);
    pugi::xml_document tree;
    ASSERT_TRUE(tree.load_string(part.c_str()));
    const pugi::xml_node root = tree.document_element();
    // Every abstract definition stands before the instances, as the schema orders them.
    bool instanceSeen = false;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
      const std::string_view name = n.name();
      if (name == "w:num") instanceSeen = true;
      EXPECT_FALSE(instanceSeen && name == "w:abstractNum");
    }
    // Follows the numId to its w:num, that w:num's abstractNumId to the w:abstractNum, and reads
    // the numFmt of the w:lvl at the given level.
    auto levelFormat = [&](const std::string& numbered, int level) {
      const std::string numId = numbered.substr(0, numbered.find('/'));
      const pugi::xml_node num = root.find_child_by_attribute("w:num", "w:numId", numId.c_str());
      const pugi::xml_node abstract =
          root.find_child_by_attribute("w:abstractNum", "w:abstractNumId",
                                       num.child("w:abstractNumId").attribute("w:val").value());
      const std::string ilvl = std::to_string(level);
      return std::string(abstract.find_child_by_attribute("w:lvl", "w:ilvl", ilvl.c_str())
                             .child("w:numFmt")
                             .attribute("w:val")
                             .value());
    };
    EXPECT_EQ(levelFormat(one, 0), "decimal");
    EXPECT_EQ(levelFormat(one, 1), "decimal");
    EXPECT_EQ(levelFormat(dot, 0), "bullet");
    EXPECT_EQ(levelFormat(third, 0), "decimal");
    const std::string thirdId = third.substr(0, third.find('/'));
    const pugi::xml_node thirdNum =
        root.find_child_by_attribute("w:num", "w:numId", thirdId.c_str());
    // Only a part the save created needs its relationship and its content-type override added.
    if (c.created) {
      const std::string rels = saved.package.readText("word/_rels/document.xml.rels");
      // The relationship target is relative to word/, so substr(5) drops "word/".
      const std::string target = c.numberingPath.substr(5);
      EXPECT_NE(rels.find("relationships/numbering\" Target=\"" + target + "\""), std::string::npos)
          << rels;
      EXPECT_NE(saved.package.readText("[Content_Types].xml")
                    .find("<Override PartName=\"/" + c.numberingPath + "\""),
                std::string::npos);
    } else {
      // The document's own definitions serve where their levels are of the same kinds; the
      // list sharing one restarts at its own start.
      EXPECT_STREQ(thirdNum.child("w:abstractNumId").attribute("w:val").value(), "2");
      EXPECT_STREQ(
          thirdNum.child("w:lvlOverride").child("w:startOverride").attribute("w:val").value(), "3");
      // The document's definitions keep their bytes; the added ones follow them.
      const std::string before = zip::Package::load(features()).readText("word/numbering.xml");
      // The output starts with the original's bytes up to its first w:num, so existing definitions
      // are untouched.
      EXPECT_TRUE(part.starts_with(before.substr(0, before.find("<w:num "))));
    }
  }
}

TEST(WordSavePackage, ALinkTypedInANoteIsRelatedFromTheNotesPart) {
  // A second original whose footnotes part lacks the xmlns:r declaration; the save must add it for
  // the new r:id to resolve.
  const Bytes undeclared = featuresWithEntry("word/footnotes.xml", [](std::string& text) {
    replaceOnce(text,
                " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"",
                "");
  });
  for (const Bytes& original : {features(), undeclared}) {
    Saved saved;
    std::string html = convertDocxToHtml(original).html;
    replaceOnce(html, "A footnote.", "A <a href=\"https://example.org/note\">footnote</a>.");
    PageContent page;
    parsePageContent(nlohmann::json{{"html", html}}.dump(), page);
    save(print(page.root()), saved, original);
    const std::string notes = saved.package.readText("word/footnotes.xml");
    pugi::xml_document tree;
    ASSERT_TRUE(tree.load_string(notes.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
    // In both originals, the saved footnotes root declares the relationships namespace.
    EXPECT_STREQ(tree.document_element().attribute("xmlns:r").value(),
                 "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    const pugi::xml_node link = tree.select_node("//w:hyperlink").node();
    ASSERT_TRUE(link) << notes;
    // The link's relationship goes into the footnotes part's own .rels, with its r:id, hyperlink
    // type, target and External mode.
    const std::string rels = saved.package.readText("word/_rels/footnotes.xml.rels");
    EXPECT_NE(rels.find("Id=\"" + std::string(link.attribute("r:id").value()) +
                        "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                        "relationships/hyperlink\" Target=\"https://example.org/note\" "
                        "TargetMode=\"External\""),
              std::string::npos)
        << rels;
    // The document's relationships are byte-identical: the note's link adds nothing there.
    EXPECT_EQ(saved.package.readBytes("word/_rels/document.xml.rels"),
              zip::Package::load(original).readBytes("word/_rels/document.xml.rels"));
  }
}

TEST(WordSavePage, ADocPageIsWrittenWithWhatItShows) {
  Saved saved;
  save(pageOf("<h3>Title</h3><p style=\"text-align:center;margin-left:36pt\">a <span "
              "style=\"color:#c00000;font-size:14pt\">red</span>\u0001</p>"
              "<ol type=\"a\" start=\"3\"><li>c<ul><li>dot</li></ul></li><li>d</li></ol>"
              "<table><tr><td rowspan=\"2\">tall</td><td colspan=\"2\">wide</td></tr>"
              "<tr><td>x</td><td>y</td></tr></table><table><tr><td>next</td></tr></table>"),
       saved, word::testing::fixture("doc/chinese.doc"));
  const std::string& d = saved.document;
  // The h3 becomes the Heading3 style. Its definition in styles.xml has outlineLvl 2, since
  // outline levels count from 0.
  EXPECT_NE(d.find("<w:pStyle w:val=\"Heading3\"/>"), std::string::npos);
  EXPECT_NE(saved.package.readText("word/styles.xml").find("<w:outlineLvl w:val=\"2\"/>"),
            std::string::npos);
  // margin-left 36pt is 720 twips (36 × 20), and w:ind is written before w:jc.
  EXPECT_NE(d.find("<w:ind w:left=\"720\"/><w:jc w:val=\"center\"/>"), std::string::npos);
  // 14pt is 28 half-points.
  EXPECT_NE(d.find("<w:color w:val=\"C00000\"/><w:sz w:val=\"28\"/>"), std::string::npos);
  // The control character is dropped from the written text.
  EXPECT_EQ(d.find('\x01'), std::string::npos);
  const std::string numbering = saved.package.readText("word/numbering.xml");
  // type="a" with start="3" gives a lowerLetter level starting at 3.
  EXPECT_NE(numbering.find("<w:start w:val=\"3\"/><w:numFmt w:val=\"lowerLetter\"/>"),
            std::string::npos);
  EXPECT_NE(numbering.find("<w:numFmt w:val=\"bullet\"/>"), std::string::npos);
  // Only the item of the nested bullet list is at level 1.
  EXPECT_EQ(count(d, "<w:ilvl w:val=\"1\"/>"), 1u);
  // The merge continues in the second row's first column; the tables stay apart.
  EXPECT_NE(d.find("<w:tr><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc><w:tc>"),
            std::string::npos);
  // rowspan=2 makes the second row start with a vMerge continuation cell holding an empty
  // paragraph. colspan=2 gives gridSpan 2.
  EXPECT_NE(d.find("<w:gridSpan w:val=\"2\"/>"), std::string::npos);
  // Two adjacent tables get an empty w:p between them.
  EXPECT_NE(d.find("</w:tbl><w:p/><w:tbl>"), std::string::npos);
}

// A .doc's text box (forms.doc has one, 2 inches wide, placed against the column and the
// paragraph) stays a box: its paragraphs in a box anchored in the paragraph before them.
TEST(WordSavePage, ADocTextBoxIsWrittenAsABoxInThePrecedingParagraph) {
  Saved saved;
  // data-ov-text-box names the .doc's box by index. "box first" has no paragraph before it and
  // gets a host paragraph of its own. Two box paragraphs after "Host" share one box. Index 7
  // matches no box and stays a plain paragraph. A box paragraph right after a table gets a new
  // host paragraph.
  save(pageOf("<p data-ov-text-box=\"0\">box first</p><p>Host</p>"
              "<p data-ov-text-box=\"0\">in box one</p> <p data-ov-text-box=\"0\">in box two</p>"
              "<p data-ov-text-box=\"7\">no such box</p><table><tr><td>cell</td></tr></table>"
              "<p data-ov-text-box=\"0\">after a table</p>"),
       saved, word::testing::fixture("doc/forms.doc"));
  const pugi::xml_node body = saved.tree.document_element().child("w:body");
  // What each body paragraph reads, its boxes' paragraphs in brackets.
  std::vector<std::string> shown;
  // One string per body paragraph, with the text inside a txbxContent in brackets, so a box's
  // place and its host show together.
  for (pugi::xml_node p = body.child("w:p"); p; p = p.next_sibling("w:p")) {
    std::string text;
    for (const auto& t : p.select_nodes(".//w:t")) {
      pugi::xml_node box = t.node();
      while (box && std::string_view(box.name()) != "w:txbxContent") box = box.parent();
      text += box ? "[" + std::string(t.node().child_value()) + "]" : t.node().child_value();
    }
    shown.push_back(text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"[box first]", "Host[in box one][in box two]",
                                             "no such box", "[after a table]"}));
  // Three boxes: the one holding "box first", Host's box with two paragraphs, and the one after
  // the table.
  EXPECT_EQ(count(saved.document, "<w:txbxContent>"), 3u);
  const pugi::xml_node anchor = saved.tree.select_node("//wp:anchor").node();
  ASSERT_TRUE(anchor);
  // 1828800 EMU is 2 inches at 914400 EMU per inch.
  EXPECT_STREQ(anchor.child("wp:extent").attribute("cx").value(), "1828800");
  EXPECT_STREQ(anchor.child("wp:positionH").attribute("relativeFrom").value(), "column");
  EXPECT_STREQ(anchor.child("wp:positionV").attribute("relativeFrom").value(), "paragraph");
}

// sections.doc has three sections, the second on a landscape page. Each block that ends one
// ends it in the saved file, once and in order.
TEST(WordSavePage, ADocsSectionsEndWhereThePageSays) {
  Saved saved;
  // Section 0 is ended by "one b", its last block in page order. Index 7 matches no section.
  // Section 1 is ended by the list item. The later block marked 0 ("moved after") ends nothing, so
  // each section ends once and in order.
  save(pageOf("<p data-ov-section-end=\"0\">one a</p><p data-ov-section-end=\"0\">one b</p>"
              "<p data-ov-section-end=\"7\">no such section</p>"
              "<ol><li data-ov-section-end=\"1\">two</li></ol>"
              "<p data-ov-section-end=\"0\">moved after</p><p>three</p>"),
       saved, word::testing::fixture("../word-save/sections.doc"));
  std::vector<std::string> ends;  // the text of each paragraph ending a section, with its page
  for (const auto& found : saved.tree.select_nodes("//w:sectPr")) {
    const pugi::xml_node sectPr = found.node();
    // A paragraph's sectPr sits in w:pPr under w:p. The body's final sectPr has w:document two
    // levels up, which is shown as "(body)".
    const pugi::xml_node p = sectPr.parent().parent();
    const std::string text = std::string_view(p.name()) == "w:p"
                                 ? std::string(p.select_node(".//w:t").node().child_value())
                                 : "(body)";
    // Each entry is the paragraph's text, the page width × height in twips, and the number of
    // header and footer references ("Reference " matches both).
    ends.push_back(text + " " + sectPr.child("w:pgSz").attribute("w:w").value() + "x" +
                   sectPr.child("w:pgSz").attribute("w:h").value() + " " +
                   std::to_string(count(print(sectPr), "Reference ")));
  }
  // The middle section's page is landscape, with width and height swapped; each section carries
  // two references.
  EXPECT_EQ(ends, (std::vector<std::string>{"one b 11906x16838 2", "two 16838x11906 2",
                                            "(body) 11906x16838 2"}));
}

// A .doc's page keeps its notes and comments as such, its metafile picture (shown as the notice
// box) from the original's bytes, and the original's page, header and footer.
TEST(WordSavePage, ADocKeepsItsNotesCommentsPicturesPageAndHeader) {
  Saved saved;
  const std::string notice = "<div class=\"ov-docx-picture-notice\" contenteditable=\"false\"";
  // The page holds a footnote reference with a note and one ([9]) without. Picture notice 0
  // appears twice; one notice has no index and one has index 99, which matches no picture.
  save(pageOf("<p>A<sup><a href=\"#footnote-1\" id=\"footnote-ref-1\">[1]</a></sup> and"
              "<sup><a href=\"#footnote-9\">[9]</a></sup></p>"
              "<p>x " +
              notice + " data-ov-picture=\"0\">box</div> y</p>" + notice +
              " data-ov-picture=\"0\">box</div>" + notice + ">box</div>" + notice +
              " data-ov-picture=\"99\">box</div>"
              "<ol><li id=\"footnote-1\"><p>Note text <a href=\"#footnote-ref-1\">↑</a></p>"
              "</li></ol><p>C<sup><a href=\"#comment-1\" id=\"comment-ref-1\">[1]</a></sup></p>"
              "<ol><li id=\"comment-1\"><p>Remark <a href=\"#comment-ref-1\">↑</a></p></li>"
              "</ol>"),
       saved, word::testing::fixture("../word-save/drawing.doc"));
  const std::string& d = saved.document;
  // The footnote with a note on the page becomes one w:footnoteReference.
  EXPECT_EQ(count(d, "<w:footnoteReference w:id=\"1\"/>"), 1u);
  // A reference to no note on the page stays the mark it shows.
  EXPECT_NE(d.find("<w:vertAlign w:val=\"superscript\"/></w:rPr><w:t xml:space=\"preserve\">[9]"),
            std::string::npos);
  // The note's text moves out of the body into footnotes.xml, without its back arrow.
  EXPECT_EQ(d.find("Note text"), std::string::npos);
  const std::string notes = saved.package.readText("word/footnotes.xml");
  EXPECT_NE(notes.find("<w:footnote w:id=\"1\"><w:p><w:pPr><w:pStyle w:val=\"FootnoteText\"/>"
                       "</w:pPr><w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr>"
                       "<w:footnoteRef/>"),
            std::string::npos);
  EXPECT_NE(notes.find("Note text"), std::string::npos);
  EXPECT_EQ(notes.find("↑"), std::string::npos);
  // The comment the same way, into the comments part.
  EXPECT_EQ(count(d, "<w:commentReference w:id=\"0\"/>"), 1u);
  EXPECT_EQ(d.find("Remark"), std::string::npos);
  const std::string comments = saved.package.readText("word/comments.xml");
  EXPECT_NE(comments.find("<w:annotationRef/></w:r><w:r><w:t xml:space=\"preserve\">Remark"),
            std::string::npos)
      << comments;
  // One media part for the picture shown twice; the boxes without a known original go.
  std::vector<std::string> media;
  for (const std::string& path : saved.package.paths()) {
    if (path.starts_with("word/media/")) media.push_back(path);
  }
  // Picture 0 shown twice shares one media part (after the folder entry); the other two notices
  // write no drawing.
  EXPECT_EQ(media, (std::vector<std::string>{"word/media/", "word/media/picture1.wmf"}));
  // Two drawings, one for each place picture 0 is shown.
  EXPECT_EQ(count(d, "<w:drawing>"), 2u);
  EXPECT_NE(saved.package.readText("[Content_Types].xml")
                .find("<Default Extension=\"wmf\" ContentType=\"image/x-wmf\"/>"),
            std::string::npos);
  // 2 by 1 inch, as the original shows it.
  EXPECT_NE(d.find("<wp:extent cx=\"1828800\" cy=\"914400\"/>"), std::string::npos);
  // A5 landscape with the original's margins; its header and footer.
  EXPECT_NE(d.find("<w:pgSz w:w=\"11906\" w:h=\"8391\" w:orient=\"landscape\"/>"),
            std::string::npos)
      << d.substr(d.find("<w:sectPr>"));
  EXPECT_NE(d.find("<w:pgMar w:top=\"1133\" w:right=\"1134\" w:bottom=\"1133\" w:left=\"1417\""),
            std::string::npos)
      << d.substr(d.find("<w:sectPr>"));
  EXPECT_NE(saved.package.readText("word/header1.xml").find("Drawing header"), std::string::npos);
  EXPECT_NE(saved.package.readText("word/footer1.xml").find("Drawing footer"), std::string::npos);
  EXPECT_NE(d.find("<w:headerReference w:type=\"default\""), std::string::npos);
}

// A .doc's comment authors, and the headers and footers of its first page and its even
// pages, as parts of their own for the pages the original shows them on.
TEST(WordSavePage, ADocKeepsCommentAuthorsAndEachKindOfPagesHeaders) {
  // This original has comments by two authors and distinct headers and footers for the first, even
  // and odd pages.
  const Bytes original = word::testing::fixture("../word-save/pages.doc");
  const std::string html = convertDocToHtml(original).html;
  // The converter carries each comment's author in data-ov-author, with '&' escaped.
  EXPECT_NE(html.find("data-ov-author=\"Second &amp; Co\""), std::string::npos);
  PageContent page;
  parsePageContent(nlohmann::json{{"html", html}}.dump(), page);
  Saved saved;
  save(print(page.root()), saved, original);
  const std::string comments = saved.package.readText("word/comments.xml");
  EXPECT_NE(comments.find("w:author=\"Reviewer Name\""), std::string::npos) << comments;
  EXPECT_NE(comments.find("w:author=\"Second &amp; Co\""), std::string::npos) << comments;

  // titlePg enables the first-page header and footer; evenAndOddHeaders in settings enables the
  // even-page ones.
  const pugi::xml_node section = saved.tree.document_element().child("w:body").child("w:sectPr");
  EXPECT_TRUE(section.child("w:titlePg"));
  // The settings part must turn on separate even and odd headers.
  EXPECT_NE(saved.package.readText("word/settings.xml").find("<w:evenAndOddHeaders/>"),
            std::string::npos);
  const std::string rels = saved.package.readText("word/_rels/document.xml.rels");
  // Resolves the section's header or footer reference of one type through its r:id in the
  // document's relationships, loads the target part under word/ and returns its text. A missing
  // reference or relationship gives "(none)".
  auto shown = [&](const char* reference, const char* type) {
    const pugi::xml_node ref = section.find_child_by_attribute(reference, "w:type", type);
    const std::string id = ref.attribute("r:id").value();
    const auto at = rels.find("Id=\"" + id + "\"");
    if (id.empty() || at == std::string::npos) return std::string("(none)");
    // 8 is the length of 'Target="'; the path runs to the next quote.
    const auto target = rels.find("Target=\"", at) + 8;
    pugi::xml_document part;
    part.load_string(
        saved.package.readText("word/" + rels.substr(target, rels.find('"', target) - target))
            .c_str());
    return textOf(part);
  };
  const std::tuple<const char*, const char*, const char*> expected[] = {
      {"w:headerReference", "default", "Odd page header"},
      {"w:headerReference", "first", "First page header"},
      {"w:headerReference", "even", "Even page header"},
      {"w:footerReference", "default", "Odd page footer"},
      {"w:footerReference", "first", "First page footer"},
      {"w:footerReference", "even", "Even page footer"},
  };
  for (const auto& [reference, type, text] : expected) {
    EXPECT_EQ(shown(reference, type), text) << reference << " " << type;
  }
}

// Each page is refused: markup that is not well-formed, a root that is not a page, a foreign
// namespace, JSON with no html member, an anchor index beyond the document's blocks, and a table
// anchored where the document has a paragraph.
TEST(WordSaveRefuses, MalformedContentAnotherDocumentsPageAndEncryptedFiles) {
  const std::pair<const char*, std::string> contents[] = {
      {"not well-formed", "<div><p>open</div>"},
      {"not a page", "<office:document xmlns:office=\"o\"/>"},
      {"foreign namespace", "<div xmlns=\"urn:x\"/>"},
      {"JSON without html", "{\"text\": 1}"},
      {"a block beyond the document", pageOf("<p data-ov-block=\"999:1\">x</p>")},
      {"a table where the document has a paragraph", pageOf("<table data-ov-block=\"0:1\"/>")},
  };
  // Every refusal must be a WordError, not some other exception.
  for (const auto& [what, content] : contents) {
    EXPECT_THROW(saveWordDocument(features(), content), WordError) << what;
  }
  // An original that is neither a ZIP package nor a compound file is refused as well.
  EXPECT_THROW(saveWordDocument(Bytes{'<', 'h', 't', 'm', 'l'}, pageOf("<p>x</p>")), WordError);

  // A password-protected package is a compound file; every reader refuses it as encrypted.
  const Bytes encrypted =
      cfb::testing::buildCompoundFile(512, {{u"EncryptionInfo", false, -1, Bytes(200, 1)},
                                            {u"EncryptedPackage", false, -1, Bytes(900, 2)}})
          .bytes;
  // A compound file with EncryptionInfo and EncryptedPackage streams. The Word, presentation and
  // workbook readers and the save all refuse it, each reader with its own message.
  try {
    readLegacyWord(encrypted);
    ADD_FAILURE() << "the legacy reader read an encrypted package";
  } catch (const WordError& e) {
    EXPECT_STREQ(e.what(), kEncryptedMessage);
  }
  // The save refuses it too, as a WordError.
  EXPECT_THROW(saveWordDocument(encrypted, pageOf("<p>x</p>")), WordError);
  try {
    slides::readLegacyPpt(encrypted);
    ADD_FAILURE() << "the presentation reader read an encrypted package";
  } catch (const slides::LegacyPptError& e) {
    EXPECT_STREQ(e.what(), slides::kEncryptedPpt);
  }
  try {
    sheet::readWorkbook(encrypted);
    ADD_FAILURE() << "the workbook reader read an encrypted package";
  } catch (const sheet::SheetError& e) {
    EXPECT_EQ(e.what(), std::string(sheet::kPasswordProtected));
  }
}

}  // namespace
}  // namespace orvane::word
