// A .doc with its formatting: LibreOffice-written files through the reader and the HTML
// the page gets, and damaged tables that must leave the text readable.
#include "word/doc_to_html.h"

#include <gtest/gtest.h>

#include <functional>

#include "containers/utf16.h"
#include "word/doc_lists.h"
#include "word/legacy_word_document.h"
#include "word/tests/doc_builder.h"
#include "word/tests/word_test_support.h"

namespace orvane::word {
namespace {

using testing::fixture;
using Strings = std::vector<std::string>;

// Fails unless every part occurs in `html`, in this order.
void expectInOrder(const std::string& html, const Strings& parts) {
  std::size_t at = 0;
  for (const std::string& part : parts) {
    const std::size_t found = html.find(part, at);
    if (found == std::string::npos) {
      ADD_FAILURE() << "missing or out of order: " << part << "\nin: " << html;
      return;
    }
    at = found + part.size();
  }
}

TEST(DocToHtml, FormattedDocumentFromLibreOffice) {
  const DocxHtml out = convertDocToHtml(fixture("doc/formatted.doc"));
  expectInOrder(
      out.html,
      {"<h1 style=\"font-size:16pt;font-weight:bold\">Main heading</h1>", "<strong>bold</strong>",
       "<em>italic</em>", "<u>underlined</u>", "<s>struck</s>",
       "<span style=\"font-family:'Courier New';font-size:18pt;color:#c00000\">big red "
       "mono</span> end.</p>",
       "<h2", "Second heading</h2>", "<p style=\"text-align:center\">Centred line",
       "<p style=\"margin-left:72pt;text-indent:36pt;margin-top:18pt;margin-bottom:9pt\">",
       "<p style=\"text-align:justify\">Justified text",
       // lists: nested levels inside their items, with the document's labels
       "<ol><li data-ov-label=\"1.\" value=\"1\">First<ol>",
       "<li data-ov-label=\"1.a.\" value=\"1\">Sub a</li>",
       "<li data-ov-label=\"1.b.\" value=\"2\">Sub b<ol>",
       "<li data-ov-label=\"i)\" value=\"1\">Deep i</li></ol></li></ol></li>",
       "<li data-ov-label=\"2.\" value=\"2\">Second</li></ol>", "Between lists",
       "<li data-ov-label=\"5.\" value=\"5\">Fifth", "<ul><li data-ov-label=\"•\">Bullet one",
       "Bullet two</li></ul>", "data-ov-label=\"一、\" value=\"1\">甲",
       "data-ov-label=\"01.\" value=\"1\">Zero one",
       // only the safe link stays a link
       // (its character style colours and underlines it)
       "<a href=\"https://example.com/page\"><u><span style=\"color:#000080\">the "
       "site</span></u></a> and <u><span style=\"color:#000080\">a bad link</span></u>.",
       "Note here<sup><a href=\"#footnote-1\" id=\"footnote-ref-1\">[1]</a></sup>",
       "<a href=\"#endnote-1\" id=\"endnote-ref-1\">[2]</a>",
       "Picture: <img src=\"data:image/png;base64,iVBORw0KGgo",
       // merged cells: a wide cell over two columns, a tall one over two rows
       "<table><tr><td colspan=\"2\"><p>Wide</p></td><td rowspan=\"2\"><p>Tall</p></td>",
       "<tr><td><p>a</p></td><td><p>b</p></td></tr></table>", "Between tables",
       "<td><p>outer</p><table><tr><td><p>in1</p></td><td><p>in2</p></td></tr></table>", "right",
       "The end.",
       // notes after the body, each with its way back
       "<ol><li id=\"footnote-1\"><p", ">Footnote text <a href=\"#footnote-ref-1\">↑</a></p>",
       "<li id=\"endnote-1\"><p", ">Endnote text <a href=\"#endnote-ref-1\">↑</a></p>"});
  // Header and footer stand apart from the body, on an A4 page with LibreOffice's margins.
  EXPECT_EQ(out.layout.header, "<p>Report header</p>");
  EXPECT_EQ(out.layout.footer, "<p>Report footer</p>");
  EXPECT_NEAR(out.layout.pageWidthPt, 595.3, 0.1);
  EXPECT_NEAR(out.layout.marginLeftPt, 56.7, 0.1);
  EXPECT_EQ(out.layout.baseStyle, "font-family:'DejaVu Serif';font-size:12pt");
  EXPECT_TRUE(out.messages.empty());
  // The page may cut the body after each whole top-level block: every cut is after a closing
  // tag outside any list or table, the last at the end.
  ASSERT_FALSE(out.blockEnds.empty());
  EXPECT_EQ(out.blockEnds.back(), out.html.size());
  for (std::size_t end : out.blockEnds) {
    const std::string before = out.html.substr(0, end);
    EXPECT_EQ(before.back(), '>') << end;
    for (const char* tag : {"table", "ol", "ul"}) {
      const auto count = [&](const std::string& t) {
        std::size_t n = 0;
        for (std::size_t at = before.find(t); at != std::string::npos; at = before.find(t, at + 1))
          ++n;
        return n;
      };
      EXPECT_EQ(count(std::string("<") + tag + ">"), count(std::string("</") + tag + ">")) << end;
    }
  }
  for (const char* absent : {"hidden words", "javascript", "Report header", "Report footer"}) {
    EXPECT_EQ(out.html.find(absent), std::string::npos) << absent;
  }
}

TEST(DocToHtml, RunParagraphAndListPropertiesFromLibreOffice) {
  const LegacyDocument doc = readLegacyDocument(fixture("doc/formatted.doc"));
  auto paragraph = [&](std::string_view start) -> const DocParagraph& {
    for (const DocParagraph& p : doc.body) {
      if (!p.inlines.empty() && p.inlines.front().text.starts_with(start)) return p;
    }
    throw std::runtime_error("no paragraph " + std::string(start));
  };
  const DocParagraph& runs = paragraph("Plain");
  const auto big = std::find_if(runs.inlines.begin(), runs.inlines.end(),
                                [](const DocInline& i) { return i.text == "big red mono"; });
  ASSERT_NE(big, runs.inlines.end());
  EXPECT_EQ(big->props.halfPoints, 36);
  EXPECT_EQ(big->props.rgb, 0xC00000u);
  ASSERT_GE(big->props.font, 0);
  EXPECT_EQ(doc.fonts.at(static_cast<std::size_t>(big->props.font)), "Courier New");

  EXPECT_EQ(paragraph("Centred").props.jc, 1);
  EXPECT_EQ(paragraph("Justified").props.jc, 3);
  const ParaProps& spaced = paragraph("Indented").props;
  EXPECT_EQ(spaced.left, 1440);
  EXPECT_EQ(spaced.firstLine, 720);
  EXPECT_EQ(spaced.before, 360);
  EXPECT_EQ(spaced.after, 180);

  Strings labels;
  for (const DocParagraph& p : doc.body) {
    if (p.label && p.heading == 0 && !p.label->text.empty()) labels.push_back(p.label->text);
  }
  // LibreOffice numbers the list it continues after "Fifth" from 3, and reads it so.
  EXPECT_EQ(labels, (Strings{"1.", "1.a.", "1.b.", "i)", "2.", "5.", "3.", "•", "•", "一、", "二、",
                             "01."}));
  ASSERT_FALSE(doc.header.empty());
  ASSERT_FALSE(doc.footer.empty());
  EXPECT_EQ(doc.header[0].inlines.at(0).text, "Report header");
  EXPECT_EQ(doc.footer[0].inlines.at(0).text, "Report footer");
}

// Check boxes in their state, a least line height, a comment (its mark and the list), and the
// text box after the paragraph holding its anchor. LibreOffice's HTML keeps no check box
// state, so the states are checked here.
TEST(DocToHtml, CheckBoxesCommentsAndTextBoxes) {
  const DocxHtml out = convertDocToHtml(fixture("doc/forms.doc"));
  const std::string& html = out.html;
  EXPECT_NE(html.find("<p>Done <input type=\"checkbox\" checked>and open <input "
                      "type=\"checkbox\">boxes.</p>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<p style=\"line-height:20pt\">Spaced"), std::string::npos);
  EXPECT_NE(html.find("A remark<sup><a href=\"#comment-1\" id=\"comment-ref-1\">[1]</a></sup>"),
            std::string::npos);
  // The author the page does not show goes with the comment, for a save to keep.
  EXPECT_NE(html.find("<ol><li id=\"comment-1\" data-ov-author=\"Reviewer\" "
                      "data-ov-initials=\"\"><p>"),
            std::string::npos);
  EXPECT_LT(html.find("Before the box."), html.find("Inside the box."));
  EXPECT_LT(html.find("Inside the box."), html.find("After the box."));
  EXPECT_TRUE(out.messages.empty()) << out.messages.front();
}

TEST(DocToHtml, RepeatedHeaderRowsBecomeTheTableHead) {
  const std::string html = convertDocToHtml(testing::fixture("../word-view/report.doc")).html;
  expectInOrder(html, {"<table><thead><tr><th>", "地区</p></th>", "</tr></thead><tbody><tr><td>",
                       "华东", "</tbody></table>"});
}

TEST(DocToHtml, TrackedDeletionsHiddenInsertionsShown) {
  const std::string html = convertDocToHtml(fixture("doc/tracked.doc")).html;
  EXPECT_EQ(html, "<p>Kept before. Kept after. Inserted words.</p>");
}

TEST(DocToHtml, FieldsShowTheirResultsAndSafeLinks) {
  struct Case {
    std::u16string text;
    std::string html;
  };
  const std::vector<Case> cases{
      {u"\x13 FORMTEXT \x14Typed\x15 end\r", "<p>Typed end</p>"},
      {u"\x13 HYPERLINK \\l \"part2\" \x14go\x15\r", "<p><a href=\"#part2\">go</a></p>"},
      {u"\x13 HYPERLINK \"mailto:a@b.c\" \\o \"tip\" \x14mail\x15\r",
       "<p><a href=\"mailto:a@b.c\">mail</a></p>"},
      {u"\x13 HYPERLINK \"file:///etc/passwd\" \x14"
       "file\x15\r",
       "<p>file</p>"},
      // a field inside a link's result, and a link without a separator: no instruction shows
      {u"\x13 HYPERLINK \"https://x.org\" \x14"
       "a\x13 PAGE \x14"
       "7\x15"
       "b\x15\r",
       "<p><a href=\"https://x.org\">a7b</a></p>"},
      {u"\x13 HYPERLINK \"https://x.org\" no end\r", ""},
  };
  for (const Case& c : cases) {
    testing::DocLayout layout;
    layout.paragraphs = {{c.text}};
    EXPECT_EQ(convertDocToHtml(testing::buildDoc(layout)).html, c.html) << utf16::toUtf8(c.text);
  }
}

TEST(DocToHtml, CharacterPropertiesAgainstTheirStyle) {
  CharProps boldStyle;
  boldStyle.bold = true;
  struct Case {
    const char* what;
    uint16_t code;
    std::vector<uint8_t> operand;
    std::function<bool(const CharProps&)> holds;
  };
  const std::vector<Case> cases{
      {"bold as the style", 0x0835, {0x80}, [](auto& p) { return p.bold; }},
      {"bold against the style", 0x0835, {0x81}, [](auto& p) { return !p.bold; }},
      {"bold off", 0x0835, {0x00}, [](auto& p) { return !p.bold; }},
      {"yellow highlight", 0x2A0C, {7}, [](auto& p) { return p.highlight == 0xFFFF00u; }},
      {"highlight out of range", 0x2A0C, {40}, [](auto& p) { return !p.highlight; }},
      {"colour", 0x6870, {0x12, 0x34, 0x56, 0}, [](auto& p) { return p.rgb == 0x123456u; }},
      {"automatic colour", 0x6870, {0x12, 0x34, 0x56, 0xFF}, [](auto& p) { return !p.rgb; }},
      {"size", 0x4A43, {28, 0}, [](auto& p) { return p.halfPoints == 28; }},
      {"deleted", 0x0800, {1}, [](auto& p) { return p.deleted; }},
      {"hidden", 0x083C, {1}, [](auto& p) { return p.hidden; }},
      {"superscript", 0x2A48, {1}, [](auto& p) { return p.vertical == 1; }},
      {"no such position", 0x2A48, {9}, [](auto& p) { return p.vertical == 0; }},
  };
  for (const Case& c : cases) {
    CharProps props = boldStyle;
    applyCharSprm(props, boldStyle, c.code, c.operand);
    EXPECT_TRUE(c.holds(props)) << c.what;
  }
}

TEST(DocToHtml, ListNumberFormats) {
  struct Case {
    int number, nfc;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{4, 0, "4"},
                                         {14, 1, "XIV"},
                                         {9, 2, "ix"},
                                         {28, 3, "BB"},
                                         {3, 4, "c"},
                                         {7, 22, "07"},
                                         {12, 22, "12"},
                                         {10, 37, "十"},
                                         {21, 37, "二十一"},
                                         {105, 37, "一百〇五"},
                                         {3, 255, ""}}) {
    EXPECT_EQ(utf16::toUtf8(formatListNumber(c.number, c.nfc)), c.text) << c.number << "/" << c.nfc;
  }
}

// The FIB of a LibreOffice file with one fc/lcb pair pointed elsewhere.
std::vector<uint8_t> withPair(std::size_t index, uint32_t fc, uint32_t lcb) {
  auto bytes = fixture("doc/formatted.doc");
  for (std::size_t at = 512; at + 512 <= bytes.size(); at += 512) {
    if (bytes[at] != 0xEC || bytes[at + 1] != 0xA5) continue;
    testing::put32(bytes, at + 154 + 8 * index, fc);
    testing::put32(bytes, at + 158 + 8 * index, lcb);
    return bytes;
  }
  throw std::runtime_error("no FIB found");
}

TEST(DocToHtml, DamagedTablesLeaveTheTextReadable) {
  // Style sheet, notes, headers, character pages, fonts, shapes, drawings, lists.
  for (std::size_t index : {1, 2, 3, 11, 12, 15, 40, 46, 47, 50, 73, 74}) {
    for (const auto& [fc, lcb] : std::vector<std::pair<uint32_t, uint32_t>>{
             {0xFFFFFFF0u, 16}, {0, 0xFFFFFFFFu}, {7, 5000}, {0, 0}}) {
      const std::string html = convertDocToHtml(withPair(index, fc, lcb)).html;
      EXPECT_NE(html.find("Main heading"), std::string::npos) << index << " " << fc << " " << lcb;
      EXPECT_NE(html.find("The end."), std::string::npos) << index << " " << fc << " " << lcb;
    }
  }
}

TEST(DocToHtml, RefusesWord95AndConvertsPackagesAsBefore) {
  auto word95 = fixture("doc/english.doc");
  for (std::size_t at = 512; at + 512 <= word95.size(); at += 512) {
    if (word95[at] == 0xEC && word95[at + 1] == 0xA5) {
      testing::put16(word95, at, 0xA5DC);
      testing::put16(word95, at + 2, 0x0065);
      break;
    }
  }
  try {
    convertWordToHtml(word95);
    ADD_FAILURE() << "no error";
  } catch (const WordError& e) {
    EXPECT_STREQ(e.what(), kWord95Message);
  }
  EXPECT_NE(convertWordToHtml(fixture("docx/tables.docx")).html.find("<table"), std::string::npos);
}

}  // namespace
}  // namespace orvane::word
