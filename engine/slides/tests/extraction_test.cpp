// Opening decks: presentation order, inherited placeholders, groups, theme colours,
// backgrounds, decoration layers, editable texts and graphic frames.
#include <gtest/gtest.h>

#include "deck_fixtures.h"
#include "slides/deck.h"
#include "slides/graphic_frame.h"
#include "slides/shape_tree.h"

namespace orvane::slides {
namespace {

using testing::deckFixture;
using testing::shapeXml;
using testing::slideXml;
using testing::withParts;

// The shape whose drawn text begins with `text` (a narrow box may break it over lines).
const ShapeRecord* findShape(const SlideRecord& slide, const std::string& text) {
  // Each shape's lines are joined before matching; shapes with no lines are skipped.
  for (const auto& s : slide.shapes) {
    std::string joined;
    for (const auto& line : s.lines) joined += line;
    if (!s.lines.empty() && joined.starts_with(text)) return &s;
  }
  return nullptr;
}

// An ASSERT failure here returns only from this helper, and the test goes on.
void expectFrame(const ShapeRecord* s, double x, double y, double cx, double cy) {
  ASSERT_NE(s, nullptr);
  EXPECT_DOUBLE_EQ(s->x, x);
  EXPECT_DOUBLE_EQ(s->y, y);
  EXPECT_DOUBLE_EQ(s->cx, cx);
  EXPECT_DOUBLE_EQ(s->cy, cy);
}

// The single slide of the hand-made deck with slide 1 replaced and the others dropped
// from the slide list.
Deck deckWithSlide(const std::string& xml) {
  // The new presentation part lists one slide id, rId1, so only the slide that relationship names
  // is opened.
  auto deck = withParts(
      deckFixture("hand-features.pptx"),
      {{"ppt/slides/slide1.xml", xml},
       {"ppt/presentation.xml", std::string("<p:presentation ") + testing::kSlideNamespaces +
                                    "><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId1\"/></p:sldIdLst>"
                                    "</p:presentation>"}});
  // Both parts are replaced in memory and the package is rebuilt before opening.
  return openDeck(deck);
}

TEST(HandMadeDeck, SlidesInPresentationOrderWithTheirEditableTexts) {
  const Deck deck = openDeck(deckFixture("hand-features.pptx"));
  // The slide size is in EMU: 9,144,000 by 6,858,000 is 10 by 7.5 inches.
  EXPECT_EQ(deck.W, 9144000);
  EXPECT_EQ(deck.H, 6858000);
  // The parts follow the presentation's slide list, not the order of their file names.
  EXPECT_EQ(deck.parts, (std::vector<std::string>{"ppt/slides/slide1.xml", "ppt/slides/slide4.xml",
                                                  "ppt/slides/slide3.xml"}));
  ASSERT_EQ(deck.slides.size(), 3u);
  // Texts inside mc:AlternateContent are neither drawn nor editable; a shape without a
  // frame is not drawn but its text is editable.
  EXPECT_EQ(deck.slides[0].runs,
            (std::vector<std::string>{"Quarterly review", "First point", "Second point", "Accent",
                                      "Group A", "Group B", "Floating text"}));
  // A table's cell texts come in row order, ahead of the shapes after it.
  EXPECT_EQ(deck.slides[1].runs,
            (std::vector<std::string>{"Name", "Q1", "Q2", "A", "B", "3", "4", "After table"}));
  EXPECT_EQ(deck.slides[2].runs, (std::vector<std::string>{"Chart slide"}));
  // "Floating text" is editable but its shape, having no frame, is not drawn.
  EXPECT_EQ(findShape(deck.slides[0], "Floating text"), nullptr);
  EXPECT_EQ(findShape(deck.slides[0], "Alternate text"), nullptr);
}

TEST(HandMadeDeck, PlaceholdersGroupsThemeColoursAndDecoration) {
  const SlideRecord slide = openDeck(deckFixture("hand-features.pptx")).slides[0];
  // The slide's own shapes come after the decoration of the master and the layout.
  ASSERT_EQ(slide.shapes.size(), 7u);
  // Master decoration, then the layout's, then the slide's own shapes.
  EXPECT_EQ(slide.shapes[0].lines, std::vector<std::string>{"Master footer"});
  // The master footer is filled from a theme colour.
  EXPECT_EQ(slide.shapes[0].fill, "#C0504D");
  EXPECT_EQ(slide.shapes[1].fill, "#00FF00");
  // The title takes its frame from the master through the layout, the body from the layout.
  expectFrame(&slide.shapes[2], 457200, 274638, 8229600, 1143000);
  EXPECT_EQ(slide.shapes[2].lines, std::vector<std::string>{"Quarterly review"});
  expectFrame(&slide.shapes[3], 457200, 1500000, 4000000, 4000000);
  EXPECT_EQ(slide.shapes[3].lines, (std::vector<std::string>{"First point", "Second point"}));

  const ShapeRecord* accent = findShape(slide, "Accent");
  ASSERT_NE(accent, nullptr);
  // Accent fill, white text, bold, rounded, centred, 24-point: each look comes from the shape's
  // style and text properties.
  EXPECT_EQ(accent->fill, "#4F81BD");
  EXPECT_EQ(accent->color, "#FFFFFF");
  EXPECT_TRUE(accent->bold);
  EXPECT_TRUE(accent->rounded);
  EXPECT_EQ(accent->align, "center");
  EXPECT_EQ(accent->fontSize, 2400);

  // Group scale 2 with a nested group at identity: child offsets map through both.
  expectFrame(findShape(slide, "Group A"), 4000000, 4800000, 2000000, 1000000);
  expectFrame(findShape(slide, "Group B"), 3000000, 5800000, 2000000, 1000000);
  EXPECT_EQ(slide.bgColor, "#F0F4FA");  // master background, bg2 mapped to the theme's lt2
  EXPECT_EQ(slide.bgImg, "");
}

TEST(HandMadeDeck, TablePicturesChartDiagramAndObjectBox) {
  const Deck deck = openDeck(deckFixture("hand-features.pptx"));
  const SlideRecord& tables = deck.slides[1];
  // Two decoration shapes come before the slide's own four.
  ASSERT_EQ(tables.shapes.size(), 2u + 4u);
  const ShapeRecord& table = tables.shapes[2];
  ASSERT_TRUE(table.table);
  EXPECT_EQ(table.fontSize, 1400);
  // The table has no text anchor set.
  EXPECT_FALSE(table.anchor);
  EXPECT_EQ(table.table->colW, (std::vector<double>{3000000, 1500000, 1500000}));
  EXPECT_EQ(table.table->rowHs, (std::vector<double>{500000, 500000}));
  // The two paragraphs of cell A are joined with a newline.
  EXPECT_EQ(table.table->rows,
            (std::vector<std::vector<std::string>>{{"Name", "Q1", "Q2"}, {"A\nB", "3", "4"}}));
  EXPECT_EQ(table.table->cells[0][0].align, "center");
  EXPECT_EQ(table.table->cells[0][0].fill, "#DDEEFF");
  // A cell with no alignment of its own keeps none rather than a default.
  EXPECT_EQ(table.table->cells[1][0].align, std::nullopt);
  EXPECT_EQ(table.table->cells[1][1].align, "right");
  EXPECT_EQ(table.table->cells[1][1].fill, std::nullopt);

  const ShapeRecord& picture = tables.shapes[3];
  EXPECT_TRUE(picture.isPic);
  EXPECT_EQ(picture.img.substr(0, 22), "data:image/png;base64,");
  // A picture carries one empty line of text.
  EXPECT_EQ(picture.lines, std::vector<std::string>{""});
  EXPECT_EQ(picture.fontSize, 1800);
  // A video shows its poster picture; its external media link is never followed.
  const ShapeRecord& video = tables.shapes[4];
  EXPECT_TRUE(video.isPic);
  // The video is drawn with the same picture data as the picture shape.
  EXPECT_EQ(video.img, picture.img);

  const SlideRecord& charts = deck.slides[2];
  EXPECT_EQ(charts.bgImg.substr(0, 22), "data:image/png;base64,");
  EXPECT_EQ(charts.bgColor, "#FFFFFF");
  ASSERT_EQ(charts.shapes.size(), 2u + 4u);
  const ShapeRecord& chart = charts.shapes[2];
  ASSERT_TRUE(chart.chart);
  EXPECT_FALSE(chart.table);
  EXPECT_EQ(chart.chart->title, "Revenue");
  EXPECT_EQ(chart.chart->cats, (std::vector<std::string>{"Q1", "Q2"}));
  ASSERT_EQ(chart.chart->series.size(), 1u);
  EXPECT_EQ(chart.chart->series[0].name, "Sales");
  EXPECT_EQ(chart.chart->series[0].kind, "bar");
  EXPECT_EQ(chart.chart->series[0].vals, (std::vector<double>{3, 4.5}));
  const ShapeRecord& diagram = charts.shapes[3];
  EXPECT_EQ(diagram.lines, (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_EQ(diagram.fontSize, 1200);
  const ShapeRecord& object = charts.shapes[4];
  // An object that cannot be drawn shows a fixed caption, styled as below.
  EXPECT_EQ(object.placeholder, std::string(kUnsupportedObjectCaption));
  EXPECT_EQ(object.color, "#8a6d1a");
  EXPECT_EQ(object.align, "center");
  EXPECT_EQ(object.fontSize, 1400);
}

// The same content saved by LibreOffice in a 4:3 deck and a 16:9 deck.
TEST(LibreOfficeDecks, SizesTextsTablesChartsAndPictures) {
  const struct {
    const char* file;
    double w;
  } decks[] = {{"lo-4x3.pptx", 9144000}, {"lo-16x9.pptx", 12192000}};
  for (const auto& d : decks) {
    SCOPED_TRACE(d.file);
    const Deck deck = openDeck(deckFixture(d.file));
    EXPECT_EQ(deck.W, d.w);
    EXPECT_EQ(deck.H, 6858000);
    ASSERT_EQ(deck.slides.size(), 3u);
    // LibreOffice writes the chosen alternative of mc:AlternateContent as a plain shape.
    EXPECT_EQ(deck.slides[0].runs,
              (std::vector<std::string>{"Quarterly review", "First point", "Second point", "Accent",
                                        "Group A", "Group B", "Alternate text", "Floating text"}));
    EXPECT_NE(findShape(deck.slides[0], "Group B"), nullptr);
    EXPECT_EQ(deck.slides[1].runs[3], "A");
    bool table = false, chart = false, picture = false;
    for (const auto& slide : deck.slides) {
      for (const auto& s : slide.shapes) {
        if (s.table && s.table->rows.size() == 2 && s.table->rows[1][0] == "A\nB") table = true;
        if (s.chart && s.chart->title == "Revenue") {
          // Assigned rather than or-ed, so the last chart titled Revenue decides the result.
          chart = s.chart->cats == std::vector<std::string>{"Q1", "Q2"} &&
                  s.chart->series.size() == 1 &&
                  s.chart->series[0].vals == std::vector<double>{3, 4.5};
        }
        if (s.isPic && s.img.starts_with("data:image/png;base64,")) picture = true;
      }
    }
    EXPECT_TRUE(table);
    EXPECT_TRUE(chart);
    EXPECT_TRUE(picture);
    EXPECT_TRUE(deck.slides[2].bgImg.starts_with("data:image/png;base64,"));
  }
}

// Worked case 1: the child space 2000 by 1000 fills the 4000 by 2000 frame, a scale of 2, so the
// child at (500, 500) lands at (1000 + 2·500, 2000 + 2·500) = (2000, 3000) and measures 2000 by
// 2000.
TEST(GroupTransform, ChildOffsetsAndScales) {
  const struct {
    const char* xfrm;
    // Case 2: the scale is 0.5 across and 1 down, so x = (500 − 1000)·0.5 = −250 and y = (500 −
    // 1000)·1 = −500; a zero child width (case 3) or no child offset and extent (case 4) leaves
    // the child as written.
    double x, y, cx, cy;
  } cases[] = {
      {"<a:off x=\"1000\" y=\"2000\"/><a:ext cx=\"4000\" cy=\"2000\"/><a:chOff x=\"0\" y=\"0\"/>"
       "<a:chExt cx=\"2000\" cy=\"1000\"/>",
       2000, 3000, 2000, 2000},
      {"<a:off x=\"0\" y=\"0\"/><a:ext cx=\"1000\" cy=\"1000\"/><a:chOff x=\"1000\" y=\"1000\"/>"
       "<a:chExt cx=\"2000\" cy=\"1000\"/>",
       -250, -500, 500, 1000},
      {"<a:off x=\"1000\" y=\"2000\"/><a:ext cx=\"4000\" cy=\"2000\"/><a:chOff x=\"0\" y=\"0\"/>"
       "<a:chExt cx=\"0\" cy=\"1000\"/>",
       500, 500, 1000, 1000},
      {"<a:off x=\"1000\" y=\"2000\"/><a:ext cx=\"4000\" cy=\"2000\"/>", 500, 500, 1000, 1000},
  };
  for (const auto& c : cases) {
    const std::string group = std::string("<p:grpSp><p:nvGrpSpPr/><p:grpSpPr><a:xfrm>") + c.xfrm +
                              "</a:xfrm></p:grpSpPr>" + shapeXml({"child"}, 500, 500, 1000, 1000) +
                              "</p:grpSp>";
    // Each case wraps the same child, at (500, 500) and 1000 by 1000, in its group.
    const auto slide = deckWithSlide(slideXml(group)).slides[0];
    SCOPED_TRACE(c.xfrm);
    expectFrame(findShape(slide, "child"), c.x, c.y, c.cx, c.cy);
  }
  // The second case of the table, with the child at the group's child offset.
  const std::string atOrigin =
      "<p:grpSp><p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1000\" cy=\"1000\"/>"
      "<a:chOff x=\"1000\" y=\"1000\"/><a:chExt cx=\"2000\" cy=\"1000\"/></a:xfrm></p:grpSpPr>" +
      shapeXml({"o"}, 1000, 1000, 1000, 1000) + "</p:grpSp>";
  // A child placed at the group's child offset maps to the group's own offset, (0, 0).
  const auto slide = deckWithSlide(slideXml(atOrigin)).slides[0];
  ASSERT_NE(findShape(slide, "o"), nullptr);
  EXPECT_DOUBLE_EQ(findShape(slide, "o")->x, 0);
  EXPECT_DOUBLE_EQ(findShape(slide, "o")->y, 0);
}

// A group 2000 × 1000 with its children at scale 1 and one child in its left half; the
// group (and a group inside it) turned and flipped as each case says.
TEST(GroupTransform, RotationAndFlipsCarryChildrenAlong) {
  // Builds a 2000 by 1000 group at the origin whose child space matches its frame, so only
  // rotation and flips move the child.
  auto group = [](const std::string& attrs, const std::string& inner) {
    return "<p:grpSp><p:grpSpPr><a:xfrm" + attrs +
           "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2000\" cy=\"1000\"/><a:chOff x=\"0\" "
           "y=\"0\"/><a:chExt cx=\"2000\" cy=\"1000\"/></a:xfrm></p:grpSpPr>" +
           inner + "</p:grpSp>";
  };
  auto child = [](const std::string& attrs) {
    std::string xml = shapeXml({"child"}, 0, 0, 1000, 1000);
    // Puts the attributes into the child's opening xfrm tag, which is 8 characters long.
    return xml.replace(xml.find("<a:xfrm>"), 8, "<a:xfrm" + attrs + ">");
  };
  // Quarter turn: the child's centre (500, 500) turns 90° about the group centre (1000, 500) to
  // (1000, 0), so its 1000-wide box starts at (500, −500). Mirrored: the centre moves to (1500,
  // 500), so x = 1000, and the child's own 30° rotation becomes 330°.
  const struct {
    const char* name;
    std::string tree;
    double x, y, rot;
    bool flipH, flipV;
  } cases[] = {
      {"quarter turn", group(" rot=\"5400000\"", child("")), 500, -500, 90, false, false},
      {"mirrored", group(" flipH=\"1\"", child("")), 1000, 0, 0, true, false},
      {"a mirror turns the child's own rotation back", group(" flipH=\"1\"", child(" rot=\"1800000\"")),
       1000, 0, 330, true, false},
      {"flipped and turned", group(" rot=\"5400000\" flipV=\"1\"", child(" rot=\"1800000\"")), 500,
       -500, 60, false, true},
      {"nested: mirrored inside a quarter turn",
       group(" rot=\"5400000\"", group(" flipH=\"1\"", child(""))), 500, 500, 90, true, false},
      {"a child's own flip undone by the group's",
       group(" flipH=\"1\"", child(" flipH=\"1\"")), 1000, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Nested: the inner mirror moves the centre to (1500, 500), and the outer turn then moves it
    // to (1000, 1000), giving (500, 500). Flipped and turned: 30° becomes −30° under flipV, then
    // +90° gives 60°.
    const auto slide = deckWithSlide(slideXml(c.tree)).slides[0];
    const ShapeRecord* s = findShape(slide, "child");
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->x, c.x, 1e-6);
    EXPECT_NEAR(s->y, c.y, 1e-6);
    EXPECT_NEAR(s->cx, 1000, 1e-6);
    EXPECT_NEAR(s->rot, c.rot, 1e-9);
    EXPECT_EQ(s->flipH, c.flipH);
    EXPECT_EQ(s->flipV, c.flipV);
  }
}

// Nesting up to kMaxGroupDepth still loads.
TEST(GroupTransform, DeepNestingFailsTheLoadInsteadOfRecursingOnAndOn) {
  auto nested = [](int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open += "<p:grpSp><p:grpSpPr/>";
      close += "</p:grpSp>";
    }
    return slideXml(open + shapeXml({"deep"}) + close);
  };
  EXPECT_EQ(deckWithSlide(nested(kMaxGroupDepth)).slides[0].runs, std::vector<std::string>{"deep"});
  // One level deeper throws SlidesError.
  EXPECT_THROW(deckWithSlide(nested(kMaxGroupDepth + 1)), SlidesError);
  // Very deep nesting must also end in SlidesError.
  EXPECT_THROW(deckWithSlide(nested(200000)), SlidesError);
}

TEST(PlaceholderLookup, KeyFallbacks) {
  // Keys are the placeholder type, '#', then an index; an empty index stands for the type with no
  // index.
  const PlaceholderGeoMap map{{"title#", {1, 0, 0, 0}},
                              {"body#", {2, 0, 0, 0}},
                              {"body#3", {3, 0, 0, 0}},
                              {"pic#2", {4, 0, 0, 0}},
                              {"chart#", {5, 0, 0, 0}}};
  // title#7 falls back to title#, body#4 falls back to body#, pic#5 takes pic#2's frame, chart#3
  // takes chart#, and dt# has no entry.
  const struct {
    const char* key;
    double x;  // 0: nothing found
  } cases[] = {{"title#", 1}, {"title#7", 1}, {"body#3", 3},  {"body#4", 2},
               {"pic#2", 4},  {"pic#5", 4},   {"chart#3", 5}, {"dt#", 0}};
  for (const auto& c : cases) {
    const auto frame = lookupPlaceholderGeo(&map, c.key);
    EXPECT_EQ(frame ? frame->x : 0, c.x) << c.key;
  }
  const PlaceholderGeoMap onlyBody{{"body#2", {6, 0, 0, 0}}};
  // With no pic entry at all, pic#2 takes the frame of body#2.
  EXPECT_EQ(lookupPlaceholderGeo(&onlyBody, "pic#2")->x, 6);
  // A null map gives nothing.
  EXPECT_FALSE(lookupPlaceholderGeo(nullptr, "title#"));
}

TEST(ShapeText, RunsKeepTheirOwnLookWithAutofitAnchorAndInsets) {
  // The box is 12,700,000 by 6,350,000 EMU, which is 1000 by 500 points.
  const std::string shape =
      "<p:sp><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"12700000\" "
      "cy=\"6350000\"/></a:xfrm>"
      "</p:spPr><p:txBody><a:bodyPr anchor=\"b\" lIns=\"0\"><a:normAutofit "
      "fontScale=\"62500\"/></a:bodyPr>"
      "<a:p><a:pPr algn=\"ctr\"/><a:r><a:rPr sz=\"2400\"><a:solidFill><a:srgbClr val=\"112233\"/>"
      "</a:solidFill></a:rPr><a:t>one</a:t></a:r></a:p>"
      "<a:p><a:pPr algn=\"l\"/><a:r><a:rPr sz=\"1200\" "
      "b=\"1\"/><a:t>two</a:t></a:r><a:r><a:t>+</a:t></a:r></a:p>"
      "<a:p><a:pPr algn=\"just\"/><a:fld><a:t>field</a:t></a:fld></a:p>"
      "</p:txBody></p:sp>";
  const auto slide = deckWithSlide(slideXml(shape)).slides[0];
  const ShapeRecord* s = findShape(slide, "one");
  ASSERT_NE(s, nullptr);
  // The lines of the shape join each paragraph's runs, so "two" and "+" form one line.
  EXPECT_EQ(s->lines, (std::vector<std::string>{"one", "two+", "field"}));
  ASSERT_TRUE(s->text);
  const auto& lines = s->text->lines;
  // The font scale 62500 is 62.5%: 24 × 0.625 = 15, 12 × 0.625 = 7.5, and a run with no size gets
  // 11.25, which is 18 × 0.625.
  ASSERT_EQ(lines.size(), 3u);
  // Sizes scaled by the stored 62.5 %; each run its own size, weight and colour.
  EXPECT_EQ(lines[0].anchor, "middle");
  EXPECT_DOUBLE_EQ(lines[0].spans[0].size, 15);
  EXPECT_EQ(lines[0].spans[0].color, "#112233");
  ASSERT_EQ(lines[1].spans.size(), 2u);
  EXPECT_DOUBLE_EQ(lines[1].spans[0].size, 7.5);
  EXPECT_TRUE(lines[1].spans[0].bold);
  EXPECT_DOUBLE_EQ(lines[1].spans[1].size, 11.25);
  EXPECT_FALSE(lines[1].spans[1].bold);
  EXPECT_DOUBLE_EQ(lines[1].x, 0);  // a left inset of zero
  // Anchored at the bottom of a 500-point box with the default 3.6-point bottom inset.
  EXPECT_NEAR(lines[2].baseline, 500 - 3.6 - 11.25 * 0.3, 1e-6);  // descent 0.3 of the size
  // The whole block sits near the bottom of the 500-point box, so even the first baseline is below
  // 400.
  EXPECT_GT(lines[0].baseline, 400);
  // A field's text is drawn and editable.
  EXPECT_EQ(slide.runs, (std::vector<std::string>{"one", "two", "+", "field"}));
}

TEST(Backgrounds, SlideLayoutMasterAndMissingPicture) {
  const auto base = deckFixture("hand-features.pptx");
  const std::string bgSlide = std::string("<p:sld ") + testing::kSlideNamespaces +
                              "><p:cSld>{BG}<p:spTree/></p:cSld></p:sld>";
  // Puts the given background XML where the {BG} mark stands (4 characters), ahead of an empty
  // shape tree.
  auto slideWith = [&](const std::string& bg) {
    std::string xml = bgSlide;
    xml.replace(xml.find("{BG}"), 4, bg);
    return xml;
  };
  const std::string layout = testing::partText(base, "ppt/slideLayouts/slideLayout1.xml");
  std::string greenLayout = layout;
  // 33 is the length of the opening cSld tag, so the background is inserted just after it.
  greenLayout.replace(
      greenLayout.find("<p:cSld name=\"Title and Content\">") + 33, 0,
      "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"00AA00\"/></a:solidFill></p:bgPr></p:bg>");
  // Master: the master's background when neither slide nor layout has one. Layout: the layout's
  // green takes over. Gradient: the first stop's accent1 gives the colour. Missing picture part:
  // white with no image.
  const struct {
    const char* what;
    std::map<std::string, std::string> parts;
    const char* color;
    bool image;
  } cases[] = {
      {"master", {{"ppt/slides/slide1.xml", slideWith("")}}, "#F0F4FA", false},
      {"layout",
       {{"ppt/slides/slide1.xml", slideWith("")},
        {"ppt/slideLayouts/slideLayout1.xml", greenLayout}},
       "#00AA00",
       false},
      {"slide gradient",
       {{"ppt/slides/slide1.xml", slideWith("<p:bg><p:bgPr><a:gradFill><a:gsLst><a:gs "
                                            "pos=\"0\"><a:schemeClr val=\"accent1\"/></a:gs>"
                                            "</a:gsLst></a:gradFill></p:bgPr></p:bg>")}},
       "#4F81BD",
       false},
      {"picture whose part is missing",
       {{"ppt/slides/slide1.xml",
         slideWith(
             "<p:bg><p:bgPr><a:blipFill><a:blip r:embed=\"rId1\"/></a:blipFill></p:bgPr></p:bg>")},
        {"ppt/slides/_rels/slide1.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
         "Target=\"../media/gone.png\"/></Relationships>"}},
       "#FFFFFF",
       false},
  };
  for (const auto& c : cases) {
    // Each case rebuilds the fixture with its own replaced parts.
    const auto slide = openDeck(withParts(base, c.parts)).slides[0];
    EXPECT_EQ(slide.bgColor, c.color) << c.what;
    EXPECT_EQ(slide.bgImg.empty(), !c.image) << c.what;
  }

  // A layout's picture background reaches every slide that uses it, not only the first.
  std::string pictureLayout = layout;
  pictureLayout.replace(pictureLayout.find("<p:cSld name=\"Title and Content\">") + 33, 0,
                        "<p:bg><p:bgPr><a:blipFill><a:blip r:embed=\"rIdBg\"/></a:blipFill>"
                        "</p:bgPr></p:bg>");
  std::string layoutRels = testing::partText(base, "ppt/slideLayouts/_rels/slideLayout1.xml.rels");
  // Adds the rIdBg relationship just before the closing tag of the layout's relationships.
  layoutRels.replace(layoutRels.find("</Relationships>"), 0,
                     "<Relationship Id=\"rIdBg\" Type=\"http://schemas.openxmlformats.org/"
                     "officeDocument/2006/relationships/image\" Target=\"../media/image2.png\"/>");
  const auto deck =
      openDeck(withParts(base, {{"ppt/slides/slide1.xml", slideWith("")},
                                {"ppt/slides/slide3.xml", slideWith("")},
                                {"ppt/slideLayouts/slideLayout1.xml", pictureLayout},
                                {"ppt/slideLayouts/_rels/slideLayout1.xml.rels", layoutRels}}));
  // Deck parts are matched by path, since slides 1 and 3 do not sit at fixed indexes in
  // presentation order.
  for (std::size_t i = 0; i < deck.parts.size(); ++i) {
    if (deck.parts[i] != "ppt/slides/slide1.xml" && deck.parts[i] != "ppt/slides/slide3.xml")
      continue;
    EXPECT_TRUE(deck.slides[i].bgImg.starts_with("data:image/png;base64,")) << deck.parts[i];
  }
}

TEST(GraphicFrames, ChartSummaries) {
  const std::string head =
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart>";
  // A series element with an optional name and the given point XML as its values.
  auto ser = [](const std::string& name, const std::string& points) {
    return "<c:ser>" + (name.empty() ? "" : "<c:tx><c:v>" + name + "</c:v></c:tx>") + "<c:val>" +
           points + "</c:val></c:ser>";
  };
  auto pt = [](int idx, const std::string& v) {
    return "<c:pt idx=\"" + std::to_string(idx) + "\"><c:v>" + v + "</c:v></c:pt>";
  };
  // No categories: labels 1..n; an empty value is an empty cell; a series without
  // values is left out.
  const auto summary = summarizeChart(
      head + ser("", pt(0, "1") + pt(1, "") + pt(2, "1e21") + pt(3, "0.1") + pt(4, "x")) +
      "<c:ser><c:tx><c:v>none</c:v></c:tx></c:ser></c:chart></c:chartSpace>");
  ASSERT_TRUE(summary);
  // With no category data, the labels are numbered from 1 up to the longest series.
  EXPECT_EQ(summary->cats, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  ASSERT_EQ(summary->series.size(), 1u);
  const TableData table = chartToTable(*summary);
  // The header row holds a fixed category label and a numbered name for the unnamed series.
  EXPECT_EQ(table.rows.front(), (std::vector<std::string>{"类别", "系列1"}));
  EXPECT_EQ(table.rows.size(), 6u);
  std::vector<std::string> values;
  for (size_t i = 1; i < table.rows.size(); ++i) values.push_back(table.rows[i][1]);
  // "1e21" is rewritten as "1e+21", while the empty value and "x" both become empty cells.
  EXPECT_EQ(values, (std::vector<std::string>{"1", "", "1e+21", "0.1", ""}));
  // Each column gets a width of 100.
  EXPECT_EQ(table.colW, (std::vector<double>{100, 100}));

  // A chart whose only series has no points gives no summary.
  EXPECT_FALSE(summarizeChart(head + ser("s", "") + "</c:chart></c:chartSpace>"));
  // Without closing tags the XML does not parse.
  EXPECT_FALSE(summarizeChart(head + ser("s", pt(0, "1"))));  // not well formed
}

TEST(GraphicFrames, DiagramTextsAreDrawingMlTextsOnly) {
  const std::string data =
      "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
      "<dgm:pt><dgm:t>not drawing text</dgm:t></dgm:pt>"
      "<dgm:pt><dgm:t><x:p xmlns:x=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<x:t>  one\n\u3000 two </x:t></x:p></dgm:t></dgm:pt>"
      "<t xmlns=\"http://schemas.openxmlformats.org/drawingml/2006/main\">three</t>"
      "<t>four</t></dgm:dataModel>";
  EXPECT_EQ(diagramTexts(data), (std::vector<std::string>{"one two", "three"}));
  // A cut-off data model gives no texts at all.
  EXPECT_TRUE(diagramTexts(data.substr(0, data.size() - 3)).empty());
}

TEST(GraphicFrames, FramesWithoutPositionAreSkippedTextsIncluded) {
  const std::string table =
      "<a:graphic><a:graphicData><a:tbl><a:tr><a:tc><a:txBody><a:p><a:r><a:t>cell</a:t></a:r></a:p>"
      "</a:txBody></a:tc></a:tr></a:tbl></a:graphicData></a:graphic>";
  const std::string withoutFrame =
      "<p:graphicFrame><p:nvGraphicFramePr/>" + table + "</p:graphicFrame>";
  const std::string withFrame =
      "<p:graphicFrame><p:xfrm><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/></p:xfrm>" +
      table + "</p:graphicFrame>";
  // The frame without an xfrm is not drawn, but its cell text is still read.
  const auto slide = deckWithSlide(slideXml(withoutFrame + withFrame)).slides[0];
  EXPECT_EQ(slide.runs, std::vector<std::string>{"cell"});
  // Two decoration shapes plus the positioned frame.
  EXPECT_EQ(slide.shapes.size(), 2u + 1u);
}

TEST(OpenDeck, PackagesThatAreNoPresentationFail) {
  // A package holding a slide part but no presentation part.
  zip::Package workbook;
  workbook.put("xl/workbook.xml", "<workbook/>");
  workbook.put("ppt/slides/slide1.xml", slideXml(shapeXml({"x"})));
  EXPECT_THROW(openDeck(workbook.generate(zip::Method::Deflate)), SlidesError);
  // Replacing texts rejects such a package the same way opening does.
  EXPECT_THROW(replaceSlideTexts(workbook.generate(zip::Method::Deflate), {{"y"}}), SlidesError);
  // Bytes that are not a zip package fail with some exception.
  EXPECT_ANY_THROW(openDeck({'n', 'o', 't', ' ', 'z', 'i', 'p'}));
}

TEST(OpenDeck, MalformedSlidesLoadWhatWasReadAndDoNotStopTheOthers) {
  auto bytes = withParts(deckFixture("hand-features.pptx"),
                         {{"ppt/slides/slide4.xml", slideXml(shapeXml({"kept"})).substr(0, 400)}});
  const Deck deck = openDeck(bytes);
  ASSERT_EQ(deck.slides.size(), 3u);
  // The slide after the broken one still loads in full.
  EXPECT_EQ(deck.slides[2].runs, std::vector<std::string>{"Chart slide"});
}

TEST(OpenDeck, TextsReadAtOnceMatchTheSlidesAssembledLater) {
  // The view shows (and the save writes back) the texts read at opening; each slide is
  // assembled only when drawn, in any order, and must agree with them.
  for (const char* file : {"hand-features.pptx", "lo-16x9.pptx", "text-styles.pptx",
                           "hand-graphics.pptx"}) {
    SCOPED_TRACE(file);
    OpenDeck deck(deckFixture(file));
    ASSERT_GT(deck.size(), 1u);
    // Walking backwards from the last slide shows that slides can be assembled in any order.
    for (std::size_t i = deck.size(); i-- > 0;) {
      const SlideRecord& slide = deck.slide(i);
      EXPECT_EQ(deck.runs(i), slide.runs);
      EXPECT_EQ(deck.bgColor(i), slide.bgColor);
      // A second request returns the same record, so each slide is built only once.
      EXPECT_EQ(&deck.slide(i), &slide);  // assembled once
    }
  }
}

}  // namespace
}  // namespace orvane::slides
