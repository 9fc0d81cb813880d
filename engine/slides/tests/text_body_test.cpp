// Slide text as the deck designs it, read from the hand-made text deck
// (fixtures/slides/make_text_decks.py): master text styles → layout → slide placeholder →
// list styles → paragraph → run, bullets and numbers by level, autofit, fields.
#include "slides/text_body.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "slides/deck.h"
#include "slides/slide_renderer.h"
#include "slides/tests/deck_fixtures.h"
#include "slides/text_fit.h"
#include "slides/text_layout.h"

namespace orvane::slides {
namespace {

using testing::deckFixture;

const Deck& textDeck() {
  static const Deck deck = openDeck(deckFixture("text-styles.pptx"));
  return deck;
}

std::string lineText(const TextLine& line) {
  std::string out;
  for (const auto& span : line.spans) out += span.text;
  return out;
}

// The shape whose laid-out text holds a line beginning with `start`, and that line.
std::pair<const ShapeRecord*, const TextLine*> findLine(const SlideRecord& slide,
                                                        const std::string& start,
                                                        bool whole = false) {
  for (const auto& shape : slide.shapes) {
    if (!shape.text) continue;
    for (const auto& line : shape.text->lines) {
      const std::string text = lineText(line);
      if (!line.bullet && (whole ? text == start : text.starts_with(start))) return {&shape, &line};
    }
  }
  return {nullptr, nullptr};
}

// The bullet line drawn on the same baseline as `line`.
const TextLine* bulletOf(const ShapeRecord& shape, const TextLine& line) {
  for (const auto& other : shape.text->lines)
    if (other.bullet && other.baseline == line.baseline) return &other;
  return nullptr;
}

TEST(TextStyles, TitleAndBodyInheritTheMasterStylesByLevel) {
  const SlideRecord& slide = textDeck().slides.at(0);
  auto [title, titleLine] = findLine(slide, "Quarterly results");
  ASSERT_TRUE(title);
  // Master title style: 40 pt bold in tx2, the theme's major font; frame from the master
  // through a layout placeholder without one.
  const TextSpan& t = titleLine->spans.at(0);
  EXPECT_DOUBLE_EQ(t.size, 40);
  EXPECT_TRUE(t.bold);
  EXPECT_EQ(t.color, "#1F3864");
  EXPECT_EQ(t.font, "DejaVu Serif");
  EXPECT_DOUBLE_EQ(title->x, 838200);
  EXPECT_FALSE(bulletOf(*title, *titleLine));  // buNone

  // Body placeholder matched by index (idx 1, "obj" on nothing but its index).
  const struct {
    const char* start;
    double size;
    double marginPt;     // marL, from the text area's left
    const char* bullet;  // as drawn
    const char* bulletColor;
  } levels[] = {{"Revenue grew", 28, 18, "\u2022", "#000000"},
                {"Europe swallows", 24, 54, "\u2013", "#000000"},
                {"Agricole", 20, 90, "\u25AA", "#ED7D31"}};  // Wingdings § is a square
  for (const auto& level : levels) {
    SCOPED_TRACE(level.start);
    auto [body, line] = findLine(slide, level.start);
    ASSERT_TRUE(body);
    EXPECT_DOUBLE_EQ(line->spans.at(0).size, level.size);
    EXPECT_EQ(line->spans.at(0).font, "DejaVu Sans");
    EXPECT_NEAR(line->x, 7.2 + level.marginPt, 1e-9);
    const TextLine* bullet = bulletOf(*body, *line);
    ASSERT_TRUE(bullet);
    EXPECT_EQ(lineText(*bullet), level.bullet);
    EXPECT_EQ(bullet->spans.at(0).color, level.bulletColor);
    EXPECT_NEAR(bullet->x, 7.2 + level.marginPt - 18, 1e-9);  // the hanging indent
  }
  // Paragraphs on: a wrapped line starts at the margin, not at the bullet.
  auto [body, first] = findLine(slide, "Revenue grew");
  const auto& lines = body->text->lines;
  const TextLine* next = first + 1;
  ASSERT_LT(next, lines.data() + lines.size());
  EXPECT_FALSE(next->bullet);
  EXPECT_DOUBLE_EQ(next->x, first->x);
  EXPECT_GT(next->baseline, first->baseline);
}

TEST(TextStyles, NumbersAutofitAndALargeTitleIndex) {
  const SlideRecord& slide = textDeck().slides.at(1);
  // idx 4294967295 on the slide's title still finds the layout's (and master's) title.
  EXPECT_TRUE(findLine(slide, "Plan in numbered steps").first);

  const struct {
    const char* start;
    const char* number;
  } numbered[] = {{"Collect", "1."},
                  {"Agree", "2."},
                  {"Publish", "3."},
                  {"first review", "i)"},
                  {"second review", "ii)"}};
  for (const auto& n : numbered) {
    SCOPED_TRACE(n.start);
    auto [body, line] = findLine(slide, n.start);
    ASSERT_TRUE(body);
    const TextLine* bullet = bulletOf(*body, *line);
    ASSERT_TRUE(bullet);
    EXPECT_EQ(lineText(*bullet), n.number);
  }
  // The stored font scale of 85 %: 28 pt body text drawn at 23.8 pt.
  auto [body, line] = findLine(slide, "Collect");
  EXPECT_NEAR(line->spans.at(0).size, 28 * 0.85, 1e-9);
}

TEST(TextStyles, FooterDateAndSlideNumberPlaceholdersAreDrawn) {
  for (int index : {0, 1, 2}) {
    const SlideRecord& slide = textDeck().slides.at(index);
    auto [number, line] = findLine(slide, std::to_string(index + 1), true);
    ASSERT_TRUE(number) << index;
    EXPECT_EQ(line->anchor, "end");  // the master's slide-number style: right-aligned
    EXPECT_DOUBLE_EQ(line->spans.at(0).size, 12);
    EXPECT_EQ(line->spans.at(0).color, "#8C8C8C");
    EXPECT_DOUBLE_EQ(number->x, 8610600);  // the master's frame, through the layout's index
    auto [footer, footerLine] = findLine(slide, "Orvane text deck");
    ASSERT_TRUE(footer);
    EXPECT_EQ(footerLine->anchor, "middle");
  }
}

TEST(TextStyles, RunLookVerticalTextAndNoWrap) {
  const SlideRecord& slide = textDeck().slides.at(2);
  auto [styled, line] = findLine(slide, "Bold");
  ASSERT_TRUE(styled);
  std::vector<std::string> texts;
  for (const auto& span : line->spans) texts.push_back(span.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Bold", " italic", " underlined", " struck", " CAPS",
                                             " red", " big"}));
  EXPECT_TRUE(line->spans[0].bold);
  EXPECT_TRUE(line->spans[1].italic);
  EXPECT_TRUE(line->spans[2].underline);
  EXPECT_TRUE(line->spans[3].strike);
  EXPECT_EQ(line->spans[5].color, "#C00000");
  EXPECT_DOUBLE_EQ(line->spans[6].size, 32);

  auto [vertical, vLine] = findLine(slide, "Vertical text");
  ASSERT_TRUE(vertical);
  EXPECT_EQ(vertical->text->rotation, 90);
  // Laid out along the box's height: one line, though the box is 72 points wide.
  EXPECT_EQ(vertical->text->lines.size(), 1u);

  auto [noWrap, nLine] = findLine(slide, "This text box does not wrap at all");
  ASSERT_TRUE(noWrap);
  EXPECT_EQ(noWrap->text->lines.size(), 1u);
}

// The text deck with slide 1 holding `shapes` only.
SlideRecord slideWith(const std::string& shapes) {
  const auto deck = testing::withParts(deckFixture("text-styles.pptx"),
                                       {{"ppt/slides/slide1.xml", testing::slideXml(shapes)}});
  return openDeck(deck).slides.at(0);
}

// The slide's table frame, or null.
const ShapeRecord* tableFrameOf(const SlideRecord& slide) {
  const ShapeRecord* frame = nullptr;
  for (const auto& shape : slide.shapes)
    if (shape.table) frame = &shape;
  return frame;
}

TEST(TextStyles, ShapeStyleFontThenOwnListStyleThenParagraphThenRun) {
  const std::string shape =
      "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"s\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
      "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"6096000\" cy=\"1270000\"/></a:xfrm>"
      "</p:spPr><p:style><a:fontRef idx=\"major\"><a:schemeClr val=\"lt1\"/></a:fontRef>"
      "</p:style><p:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr algn=\"r\"><a:defRPr sz=\"2000\"/>"
      "</a:lvl1pPr><a:lvl2pPr><a:defRPr sz=\"1000\"/></a:lvl2pPr></a:lstStyle>"
      "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>styled</a:t></a:r></a:p>"
      "<a:p><a:pPr lvl=\"1\" algn=\"ctr\"/><a:r><a:rPr sz=\"1400\"/><a:t>own size</a:t></a:r>"
      "<a:r><a:t> level size</a:t></a:r></a:p></p:txBody></p:sp>";
  const SlideRecord slide = slideWith(shape);
  auto [s, first] = findLine(slide, "styled");
  ASSERT_TRUE(s);
  EXPECT_EQ(first->anchor, "end");
  EXPECT_EQ(first->spans.at(0).color, "#FFFFFF");      // the style's font colour
  EXPECT_EQ(first->spans.at(0).font, "DejaVu Serif");  // its major font
  EXPECT_DOUBLE_EQ(first->spans.at(0).size, 20);       // the shape's own list style
  auto [_, second] = findLine(slide, "own size");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->anchor, "middle");             // the paragraph over the list
  EXPECT_DOUBLE_EQ(second->spans.at(0).size, 14);  // the run over its level
  EXPECT_DOUBLE_EQ(second->spans.at(1).size, 10);  // level 2 of the list style
}

// A text box 200 points wide (no insets) holding `paragraphs`, with `bodyPr` attributes.
std::string textBox(const std::string& paragraphs, const std::string& bodyPr = "") {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"s\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
         "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2540000\" cy=\"2540000\"/></a:xfrm>"
         "</p:spPr><p:txBody><a:bodyPr lIns=\"0\" rIns=\"0\" " +
         bodyPr + "/>" + paragraphs + "</p:txBody></p:sp>";
}

const TextBlock& onlyText(const SlideRecord& slide) {
  for (const auto& shape : slide.shapes)
    if (shape.text) return *shape.text;
  throw std::runtime_error("no text");
}

// Where a line's drawing ends: its last span's start plus that span's width.
double lineEnd(const TextLine& line) {
  const TextSpan& last = line.spans.back();
  EXPECT_TRUE(last.x.has_value());
  return last.x.value_or(0) + styledTextWidth(last.text, last.size, {}, nullptr);
}

TEST(TextLines, JustifiedAndDistributedLinesFillTheirWidth) {
  const std::string words =
      "<a:r><a:rPr sz=\"1800\"/><a:t>Justified text spreads its words across the whole line "
      "except on the last line</a:t></a:r>";
  const SlideRecord slide =
      slideWith(textBox("<a:p><a:pPr algn=\"just\"/>" + words + "</a:p>" +
                        "<a:p><a:pPr algn=\"dist\"/><a:r><a:rPr sz=\"1800\"/><a:t>一二三</a:t></a:r></a:p>"));
  const auto& lines = onlyText(slide).lines;
  ASSERT_GE(lines.size(), 3u);
  // Every line of the justified paragraph but its last ends at the right edge, words
  // placed one by one; the last is set as it comes.
  const TextLine& first = lines.front();
  EXPECT_GE(first.spans.size(), 2u);
  EXPECT_NEAR(lineEnd(first), 200, 0.01);
  EXPECT_EQ(first.spans.front().text.back(), ' ');
  const TextLine& lastJustified = lines[lines.size() - 2];
  EXPECT_EQ(lastJustified.spans.size(), 1u);
  EXPECT_FALSE(lastJustified.spans.front().x);
  // A distributed line, here of characters without spaces, fills even its last line.
  const TextLine& distributed = lines.back();
  ASSERT_EQ(distributed.spans.size(), 3u);
  EXPECT_NEAR(lineEnd(distributed), 200, 0.01);
  EXPECT_EQ(distributed.spans[1].text, "二");
}

TEST(TextLines, TabsGoToTheParagraphsStopsThenToDefaultOnes) {
  const SlideRecord slide = slideWith(textBox(
      "<a:p><a:pPr><a:tabLst><a:tab pos=\"1270000\" algn=\"l\"/><a:tab pos=\"2286000\" "
      "algn=\"r\"/></a:tabLst></a:pPr><a:r><a:t>Name\tValue\t42</a:t></a:r></a:p>"
      "<a:p><a:pPr defTabSz=\"635000\"/><a:r><a:t>a\tb</a:t></a:r></a:p>"
      "<a:p><a:r><a:t>c\td</a:t></a:r></a:p>"));
  const auto& lines = onlyText(slide).lines;
  ASSERT_EQ(lines.size(), 3u);
  const auto& stops = lines[0].spans;
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_EQ(stops[0].text, "Name");
  EXPECT_FALSE(stops[0].x);
  EXPECT_EQ(stops[1].text, "Value");
  EXPECT_DOUBLE_EQ(stops[1].x.value_or(0), 100);  // a left stop at 100 points
  // A right stop at 180 points: the text after it ends there.
  EXPECT_NEAR(stops[2].x.value_or(0) + styledTextWidth("42", 18, {}, nullptr), 180, 0.01);
  EXPECT_DOUBLE_EQ(lines[1].spans.at(1).x.value_or(0), 50);  // the paragraph's default size
  EXPECT_DOUBLE_EQ(lines[2].spans.at(1).x.value_or(0), 72);  // one inch
}

TEST(TextLines, EastAsianVerticalTextStandsUprightAndAlikeRunsAreOneSpan) {
  const SlideRecord slide = slideWith(
      textBox("<a:p><a:r><a:t>竖排</a:t></a:r><a:r><a:t>文字</a:t></a:r></a:p>", "vert=\"eaVert\""));
  const TextBlock& block = onlyText(slide);
  EXPECT_EQ(block.rotation, 90);
  EXPECT_TRUE(block.upright);
  ASSERT_EQ(block.lines.size(), 1u);
  ASSERT_EQ(block.lines[0].spans.size(), 1u);
  EXPECT_EQ(block.lines[0].spans[0].text, "竖排文字");
  // Drawn as a column of upright characters, not a turned line.
  const std::string svg = renderSlide(slide);
  EXPECT_NE(svg.find("writing-mode=\"tb\""), std::string::npos);
  EXPECT_EQ(svg.find("rotate(90)"), std::string::npos);
}

TEST(TableCells, CellTextTakesTheTableStyleLookBeneathItsOwnAndTheCellMargins) {
  // Medium Style 2 (accent 1) with a header row: white bold header text.
  const auto cell = [](const std::string& runs, const std::string& tcPr = "") {
    return "<a:tc><a:txBody><a:bodyPr/><a:p>" + runs + "</a:p></a:txBody><a:tcPr " + tcPr +
           "/></a:tc>";
  };
  const std::string table =
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"3\" name=\"t\"/><p:cNvGraphicFramePr/>"
      "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2540000\" "
      "cy=\"254000\"/></p:xfrm><a:graphic><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr "
      "firstRow=\"1\"><a:tableStyleId>{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}</a:tableStyleId>"
      "</a:tblPr><a:tblGrid><a:gridCol w=\"1270000\"/><a:gridCol w=\"1270000\"/></a:tblGrid>"
      "<a:tr h=\"127000\">" +
      cell("<a:r><a:t>Head</a:t></a:r>", "marL=\"0\"") +
      cell("<a:r><a:rPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:rPr>"
           "<a:t>Own</a:t></a:r>") +
      "</a:tr><a:tr h=\"127000\">" +
      cell("<a:r><a:rPr sz=\"1000\"/><a:t>Body</a:t></a:r>", "anchor=\"ctr\"") +
      cell("<a:r><a:t>a rather long text that wraps in its cell</a:t></a:r>") +
      "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
  const SlideRecord slide = slideWith(table);
  const ShapeRecord* frame = tableFrameOf(slide);
  ASSERT_TRUE(frame);
  const auto& cells = frame->table->cells;
  ASSERT_EQ(cells.size(), 2u);
  for (const auto& row : cells)
    for (const auto& c : row) ASSERT_TRUE(c.text);
  const TextSpan& head = cells[0][0].text->lines.at(0).spans.at(0);
  EXPECT_EQ(head.color, "#FFFFFF");
  EXPECT_TRUE(head.bold);
  EXPECT_DOUBLE_EQ(cells[0][0].text->lines[0].x, 0);  // marL 0
  EXPECT_DOUBLE_EQ(cells[1][0].text->lines[0].x, 7.2);  // the default margin
  EXPECT_EQ(cells[0][1].text->lines[0].spans[0].color, "#FF0000");  // the run's own colour
  EXPECT_DOUBLE_EQ(cells[1][0].text->lines[0].spans[0].size, 10);
  // The long text wraps in its 100-point cell; its row grows to hold it, and the
  // centred short cell beside it sits in the middle of the grown row.
  EXPECT_GT(cells[1][1].text->lines.size(), 2u);
  const std::string svg = renderSlide(slide);
  const auto body = svg.find(">Body<");
  ASSERT_NE(body, std::string::npos);
  const auto y = svg.rfind(" y=\"", body);
  const double bodyBaseline = std::stod(svg.substr(y + 4));
  const double rowTop = std::max(cells[0][0].text->height, cells[0][1].text->height);
  const double rowHeight = cells[1][1].text->height;
  EXPECT_GT(bodyBaseline, rowTop + rowHeight / 2);
  EXPECT_LT(bodyBaseline, rowTop + rowHeight / 2 + 10);
}

TEST(TableCells, VerticalCellTextTurnsWithinItsRowWithoutGrowingIt) {
  // One 100-point row: text up the first cell, upright columns in the next two.
  const auto cell = [](const std::string& text, const std::string& tcPr) {
    return "<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>" + text +
           "</a:t></a:r></a:p></a:txBody><a:tcPr " + tcPr + "/></a:tc>";
  };
  const std::string table =
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"3\" name=\"t\"/><p:cNvGraphicFramePr/>"
      "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1905000\" "
      "cy=\"1270000\"/></p:xfrm><a:graphic><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/>"
      "<a:tblGrid><a:gridCol w=\"635000\"/><a:gridCol w=\"635000\"/><a:gridCol w=\"635000\"/>"
      "</a:tblGrid><a:tr h=\"1270000\">" +
      cell("turned text long enough to need a second line", "vert=\"vert270\"") +
      cell("竖排文字", "vert=\"eaVert\" anchor=\"ctr\"") + cell("ABC", "vert=\"wordArtVert\"") +
      "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
  const SlideRecord slide = slideWith(table);
  const ShapeRecord* frame = tableFrameOf(slide);
  ASSERT_TRUE(frame);
  const auto& cells = frame->table->cells.at(0);
  ASSERT_EQ(cells.size(), 3u);
  for (const auto& c : cells) ASSERT_TRUE(c.text);
  EXPECT_EQ(cells[0].text->rotation, 270);
  EXPECT_FALSE(cells[0].text->upright);
  EXPECT_GT(cells[0].text->lines.size(), 1u);  // broken along the row's 100 points
  EXPECT_TRUE(cells[1].text->upright);
  EXPECT_TRUE(cells[2].text->upright);
  // The centred column stands in the middle of its 50-point cell (x 50..100): drawn at the
  // cell's right edge less its baseline, a little to the right of it.
  const TextLine& upright = cells[1].text->lines.at(0);
  const double size = upright.spans.at(0).size;
  EXPECT_NEAR(100 - upright.baseline + 0.3 * size, 75, size / 2);

  // Drawn turned from the cell's bottom left, which stays at the row's stored 100 points.
  const std::string svg = renderSlide(slide);
  EXPECT_NE(svg.find("<g transform=\"translate(0 100) rotate(-90)\">"), std::string::npos) << svg;
  EXPECT_NE(svg.find("writing-mode=\"tb\""), std::string::npos);
  EXPECT_NE(svg.find(">竖排文字<"), std::string::npos);
}

TEST(TextFields, DatesAndAutoNumberSchemes) {
  EXPECT_EQ(dateFieldText("2026-03-07", "1/1/2020"), "3/7/2026");
  EXPECT_EQ(dateFieldText("2026-03-07", "2020年1月1日"), "2026年3月7日");
  EXPECT_EQ(dateFieldText("not a day", "kept"), "kept");
  const struct {
    const char* scheme;
    int n;
    const char* text;
  } cases[] = {{"arabicPeriod", 3, "3."},         {"arabicParenR", 12, "12)"},
               {"romanUcPeriod", 14, "XIV."},     {"romanLcParenBoth", 4, "(iv)"},
               {"alphaLcParenR", 28, "bb)"},      {"alphaUcPeriod", 1, "A."},
               {"circleNumDbPlain", 2, "\u2461"}, {"ea1ChsPeriod", 12, "十二、"},
               {"unknownScheme", 5, "5."}};
  for (const auto& c : cases) EXPECT_EQ(autoNumberText(c.scheme, c.n), c.text) << c.scheme;
}

}  // namespace
}  // namespace orvane::slides
