// Shapes as the deck designs them beyond their own properties: guide formulas of custom
// geometry, fills and outlines handed down by layout and master placeholders, the
// theme's picture fills and tiles, shadows and glows, and the built-in table styles.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

#include "containers/base64.h"
#include "containers/xml_tree.h"
#include "slides/deck.h"
#include "slides/effects.h"
#include "slides/guide_formulas.h"
#include "slides/picture_size.h"
#include "slides/shape_design.h"
#include "slides/slide_renderer.h"
#include "slides/table_style.h"
#include "slides/tests/deck_fixtures.h"

namespace orvane::slides {
namespace {

using testing::deckFixture;

const Deck& designDeck() {
  static const Deck deck = openDeck(deckFixture("hand-design.pptx"));
  return deck;
}

const ShapeRecord* shapeStarting(const SlideRecord& slide, const std::string& text) {
  for (const auto& s : slide.shapes)
    if (!s.lines.empty() && s.lines.front().starts_with(text)) return &s;
  return nullptr;
}

TEST(GuideFormulas, OperatorsBuiltInsAndBounds) {
  const GuideValues g(1000, 500);
  const struct {
    const char* formula;
    double value;
  } cases[] = {
      {"*/ w 1 4", 250},
      {"+- w h 100", 1400},
      {"+/ w h 3", 500},
      {"?: -1 7 9", 9},
      {"?: 1 7 9", 7},
      {"abs -5", 5},
      {"at2 1 1", 2700000},
      {"cat2 10 1 0", 10},
      {"sat2 10 0 1", 10},
      {"cos 10 cd2", -10},
      {"sin 10 cd4", 10},
      {"tan 10 2700000", 10},
      {"max w h", 1000},
      {"min w h", 500},
      {"mod 3 4 0", 5},
      {"pin 0 -5 10", 0},
      {"pin 0 50 10", 10},
      {"pin 0 5 10", 5},
      {"sqrt 16", 4},
      {"sqrt -4", 0},
      {"val ss", 500},
      {"val ls", 1000},
      {"val hd2", 250},
      {"val wd32", 31.25},
      {"val 3cd4", 16200000},
      {"val r", 1000},
      {"val vc", 250},
      {"*/ w 1 0", 0},
      {"+/ 1 1 0", 0},
      {"val missing", 0},
      {"frob 1 2", 0},
      {"", 0},
      {"*/ 1e300 1e300 1", 1e12},
      {"  +-   w  1  1 ", 1000},
      {"tan 1e12 cd4", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const double v = g.evaluate(c.formula);
    EXPECT_TRUE(std::isfinite(v));
    if (std::string_view(c.formula).starts_with("tan 1e12")) {
      EXPECT_LE(std::fabs(v), 1e12);  // tan of a right angle: huge, held to the bound
    } else {
      EXPECT_NEAR(v, c.value, 1e-6 * std::max(1.0, std::fabs(c.value)));
    }
  }
}

TEST(GuideFormulas, ListsInOrderWithGivenAdjustments) {
  const auto doc = xml::Document::parse(
      "<a:gdLst xmlns:a=\"urn:a\"><a:gd name=\"adj\" fmla=\"val 25000\"/>"
      "<a:gd name=\"x1\" fmla=\"*/ w adj 100000\"/><a:gd name=\"x2\" fmla=\"+- x1 x1 0\"/>"
      "<a:gd name=\"early\" fmla=\"val later\"/><a:gd name=\"later\" fmla=\"val 5\"/></a:gdLst>");
  GuideValues g(1000, 1000);
  const std::map<std::string, double> given{{"adj", 50000}};
  g.define(doc.documentElement(), &given);
  EXPECT_EQ(g.operand("x1"), 500);
  EXPECT_EQ(g.operand("x2"), 1000);
  EXPECT_EQ(g.operand("early"), 0);  // a guide is known only after it is defined
}

TEST(GuideFormulas, CustomPathsTakeGuidesAndTheShapeSize) {
  const auto doc = xml::Document::parse(
      "<a:custGeom xmlns:a=\"urn:a\"><a:gdLst><a:gd name=\"m\" fmla=\"*/ w 1 2\"/></a:gdLst>"
      "<a:pathLst><a:path><a:moveTo><a:pt x=\"m\" y=\"t\"/></a:moveTo><a:lnTo><a:pt x=\"r\" "
      "y=\"b\"/>"
      "</a:lnTo><a:arcTo wR=\"hd2\" hR=\"hd2\" stAng=\"cd4\" swAng=\"-5400000\"/></a:path>"
      "<a:path w=\"10\" h=\"10\"><a:moveTo><a:pt x=\"wd2\" "
      "y=\"10\"/></a:moveTo></a:path></a:pathLst>"
      "</a:custGeom>");
  const auto paths = readCustomGeometry(doc.documentElement(), 2000, 800);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].w, 2000);  // no size of its own: the shape's
  EXPECT_EQ(paths[0].h, 800);
  EXPECT_EQ(paths[0].cmds[0].v, (std::vector<double>{1000, 0}));
  EXPECT_EQ(paths[0].cmds[1].v, (std::vector<double>{2000, 800}));
  EXPECT_EQ(paths[0].cmds[2].v, (std::vector<double>{400, 400, 90, -90}));
  EXPECT_EQ(paths[1].w, 10);
  EXPECT_EQ(paths[1].cmds[0].v[0], 1000);  // guides stay in the shape's units
}

TEST(PictureSize, HeadersOfEachTypeAndDamagedOnes) {
  auto uri = [](std::string type, std::vector<uint8_t> bytes) {
    bytes.resize(std::max<std::size_t>(bytes.size(), 40));
    return "data:image/" + type + ";base64," + encodeBase64(bytes);
  };
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13,
                              'I',  'H', 'D', 'R', 0,  0,  1,  44, 0, 0, 0, 200};
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 40, 0, 30, 0};
  std::vector<uint8_t> bmp(30, 0);
  bmp[0] = 'B', bmp[1] = 'M', bmp[18] = 16, bmp[22] = 0xF0, bmp[23] = 0xFF, bmp[24] = 0xFF,
  bmp[25] = 0xFF;
  std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4,  0, 0,  0xFF,
                               0xC0, 0,    11,   8,    0, 60, 0, 80, 3};
  std::vector<uint8_t> loopingJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0};
  EXPECT_EQ(pictureSize(uri("png", png)), std::make_pair(300, 200));
  EXPECT_EQ(pictureSize(uri("gif", gif)), std::make_pair(40, 30));
  EXPECT_EQ(pictureSize(uri("bmp", bmp)), std::make_pair(16, 16));  // bottom-up or not
  EXPECT_EQ(pictureSize(uri("jpeg", jpeg)), std::make_pair(80, 60));
  EXPECT_EQ(pictureSize(uri("jpeg", loopingJpeg)), std::make_pair(0, 0));
  png[16] = 0x7F;  // two billion pixels wide
  EXPECT_EQ(pictureSize(uri("png", png)), std::make_pair(0, 0));
  EXPECT_EQ(pictureSize("data:image/png;base64,@@@"), std::make_pair(0, 0));
  EXPECT_EQ(pictureSize("not a uri"), std::make_pair(0, 0));
}

TEST(DesignedDeck, PlaceholdersTakeFillAndOutlineFromLayoutAndMaster) {
  const SlideRecord& slide = designDeck().slides.at(1);
  const ShapeRecord* title = shapeStarting(slide, "Fill and outline");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->fill, "#DEEBF7");  // the layout's title placeholder
  ASSERT_TRUE(title->line);
  EXPECT_EQ(title->line->color, "#2F5597");
  EXPECT_EQ(title->line->width, 38100);
  const ShapeRecord* body = shapeStarting(slide, "Body");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->fill, "#FFF2CC");  // the layout names none: the master's
  ASSERT_TRUE(body->line);
  EXPECT_EQ(body->line->dash, "dash");
}

TEST(DesignedDeck, ThemePicturesAndTiles) {
  const SlideRecord& slide = designDeck().slides.at(1);
  // The background: the theme's background picture, tiled at its own size (40 pixels).
  EXPECT_TRUE(slide.bgImg.starts_with("data:image/png;base64,"));
  ASSERT_TRUE(slide.bgTile);
  EXPECT_EQ(slide.bgTile->pictureW, 40 * 9525);
  // The style's fill reference into the theme's picture fill, and pictures tiled at half
  // and one and a half times their size.
  const ShapeRecord& themed = slide.shapes.at(2);
  EXPECT_EQ(themed.geometry, "roundRect");
  EXPECT_FALSE(themed.img.empty());
  ASSERT_TRUE(themed.tile);
  EXPECT_EQ(slide.shapes.at(3).tile->sx, 0.5);
  EXPECT_EQ(slide.shapes.at(4).tile->sx, 1.5);

  const std::string svg = renderSlide(slide);
  // Tiles of 40 × 9525 EMU × 1.5 = 45 points.
  EXPECT_NE(
      svg.find("patternUnits=\"userSpaceOnUse\" x=\"36\" y=\"291.339\" width=\"45\" height=\"45\""),
      std::string::npos)
      << svg.substr(0, 2000);
  ShapeRecord unsized = slide.shapes.at(4);
  unsized.tile->pictureW = 0;  // a picture whose size cannot be read is stretched instead
  SlideRecord alone;
  alone.shapes = {unsized};
  const std::string stretched = renderSlide(alone);
  EXPECT_EQ(stretched.find("<pattern"), std::string::npos);
  EXPECT_NE(stretched.find("<image"), std::string::npos);
}

TEST(DesignedDeck, ShadowsAndGlowsAsFilters) {
  const SlideRecord& slide = designDeck().slides.at(2);
  const ShapeRecord& shadowed = slide.shapes.at(1);
  ASSERT_TRUE(shadowed.effects && shadowed.effects->shadow);
  EXPECT_EQ(shadowed.effects->shadow->dist, 76200);
  EXPECT_EQ(shadowed.effects->shadow->dir, 45);
  EXPECT_DOUBLE_EQ(shadowed.effects->shadow->alpha, 0.5);
  const ShapeRecord& glowing = slide.shapes.at(2);
  ASSERT_TRUE(glowing.effects && glowing.effects->glow);
  EXPECT_EQ(glowing.effects->glow->color, "#FFC000");
  EXPECT_TRUE(slide.shapes.at(3).effects && slide.shapes.at(3).effects->shadow);  // theme's style 3
  EXPECT_TRUE(slide.shapes.at(4).isPic && slide.shapes.at(4).effects);
  const ShapeRecord* text = shapeStarting(slide, "Shadowed text");
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->effects);
  EXPECT_TRUE(text->textEffects && text->textEffects->shadow);

  const std::string svg = renderSlide(slide);
  const auto doc = xml::Document::parse(svg);
  ASSERT_FALSE(doc.hasParserError());
  int filtered = 0, glows = 0;
  for (const auto& e : doc.descendants()) {
    if (auto f = e.attribute("filter")) {
      EXPECT_TRUE(std::regex_match(std::string(*f), std::regex("url\\(#f[0-9]+\\)")));
      ++filtered;
    }
    glows += e.localName() == "feMorphology";
    // Blur stays bounded whatever the deck asks.
    if (e.localName() == "feGaussianBlur")
      EXPECT_LE(std::stod(std::string(*e.attribute("stdDeviation"))), 40);
    // The line (a box with no height) keeps a region of its own.
    if (e.localName() == "filter") EXPECT_GT(std::stod(std::string(*e.attribute("height"))), 0);
  }
  EXPECT_EQ(filtered, 6);  // four shapes, the picture, the text and the line, less the title
  EXPECT_EQ(glows, 1);

  // Effects of colours that are no colours draw nothing.
  ShapeRecord hostile = slide.shapes.at(1);
  hostile.effects->shadow->color = "red\" onload=\"x";
  hostile.effects->glow = Glow{12700, "url(#x)", 1};
  SlideRecord alone;
  alone.shapes = {hostile};
  EXPECT_EQ(renderSlide(alone).find("filter"), std::string::npos);
}

TEST(DesignedDrawing, SoftEdgesFadeTheBodyAndLeaveTheTextSharp) {
  const DeckContext context;
  auto read = [&](const std::string& rad) {
    const auto list = xml::Document::parse(
        "<a:effectLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:softEdge rad=\"" + rad + "\"/></a:effectLst>");
    return readEffects(context, list.documentElement());
  };
  const auto effects = read("127000");
  ASSERT_TRUE(effects);
  EXPECT_FALSE(effects->shadow || effects->glow);
  EXPECT_EQ(effects->softEdge, 127000);
  EXPECT_EQ(read("1e15")->softEdge, 40 * 12700);  // bounded as blurs are
  EXPECT_FALSE(read("-5"));

  ShapeRecord shape;
  shape.cx = 2540000, shape.cy = 1270000;
  shape.fill = "#4472C4";
  shape.lines = {"Sharp"};
  shape.effects = effects;
  SlideRecord slide;
  slide.shapes = {shape};
  const auto doc = xml::Document::parse(renderSlide(slide));
  ASSERT_FALSE(doc.hasParserError());
  int faded = 0;
  for (const auto& e : doc.descendants()) {
    if (e.localName() == "feMorphology") {
      EXPECT_EQ(e.attribute("operator"), "erode");
      EXPECT_EQ(e.attribute("radius"), "6");  // 0.6 of the 10-point radius
    }
    if (e.localName() != "g" || !e.attribute("filter")) continue;
    ++faded;
    bool body = false, text = false;
    for (const auto& inner : e.descendants()) {
      body = body || inner.localName() == "rect";
      text = text || inner.localName() == "text";
    }
    EXPECT_TRUE(body);
    EXPECT_FALSE(text);
  }
  EXPECT_EQ(faded, 1);
}

TEST(DesignedDeck, BuiltInTableStylesOfEachFamily) {
  const SlideRecord& slide = designDeck().slides.at(4);
  std::vector<const TableData*> tables;
  for (const auto& s : slide.shapes)
    if (s.table) tables.push_back(&*s.table);
  ASSERT_EQ(tables.size(), 6u);
  const auto& themed = tables[0]->cells;  // Themed Style 1, accent 1
  EXPECT_EQ(themed[0][0].fill, "#4472C4");
  EXPECT_EQ(themed[0][0].color, "#FFFFFF");
  EXPECT_EQ(themed[2][1].borderL.color, "#4472C4");
  const auto& light = tables[1]->cells;  // Light Style 1, accent 1: no header fill, a rule
  EXPECT_FALSE(light[0][0].fill);
  EXPECT_TRUE(light[0][0].bold);
  EXPECT_EQ(light[0][0].borderB.color, "#4472C4");
  const auto& medium4 = tables[4]->cells;  // Medium Style 4, accent 2: text in the accent
  EXPECT_EQ(medium4[0][0].color, "#ED7D31");
  EXPECT_TRUE(medium4[1][1].fill);
  const auto& dark = tables[5]->cells;  // Dark Style 1: white text on a dark accent
  EXPECT_EQ(dark[1][1].color, "#FFFFFF");
  ASSERT_TRUE(dark[1][1].fill);
  EXPECT_LT(std::stoul(dark[1][1].fill->substr(1), nullptr, 16) >> 16, 0x44u);
  // Ids are matched whatever their case; an unknown id gives no style.
  EXPECT_FALSE(builtInTableStyle("{3c2ffa5d-87b4-456a-9821-1d502468cf0f}").empty());
  EXPECT_TRUE(builtInTableStyle("{00000000-0000-0000-0000-000000000000}").empty());
}

TEST(DesignedDeck, SecondaryValueAxisAndAxisTitles) {
  const SlideRecord& slide = designDeck().slides.at(5);
  const ShapeRecord* frame = nullptr;
  for (const auto& s : slide.shapes)
    if (s.chart) frame = &s;
  ASSERT_TRUE(frame);
  const ChartData& chart = *frame->chart;
  ASSERT_EQ(chart.series.size(), 2u);
  EXPECT_FALSE(chart.series[0].secondary);
  EXPECT_TRUE(chart.series[1].secondary);
  EXPECT_EQ(chart.series[1].kind, "line");
  EXPECT_EQ(chart.valueAxisTitle, "Revenue (k)");
  EXPECT_EQ(chart.categoryAxisTitle, "Quarter");
  EXPECT_EQ(chart.secondaryAxisTitle, "Margin");
  // The deleted secondary category axis hides neither the categories nor the gridlines.
  EXPECT_TRUE(chart.showCategoryAxis);
  EXPECT_TRUE(chart.gridlines);

  const std::string svg = renderSlide(slide);
  const auto doc = xml::Document::parse(svg);
  ASSERT_FALSE(doc.hasParserError());
  std::set<std::string> startLabels, texts;
  for (const auto& e : doc.descendants()) {
    if (e.localName() != "text") continue;
    texts.insert(e.textContent());
    if (e.attribute("text-anchor") == "start") startLabels.insert(e.textContent());
  }
  EXPECT_TRUE(startLabels.contains("0.25"));  // the secondary scale, labelled on the right
  EXPECT_TRUE(texts.contains("250"));         // the primary one on the left
  for (const char* t : {"Q1", "Quarter", "Margin", "Revenue (k)"}) EXPECT_TRUE(texts.contains(t)) << t;
  // The margin line is drawn on its own scale: its highest point (0.22 of 0.25) near the top.
  double highest = 1e9;
  for (const auto& e : doc.descendants()) {
    if (e.localName() == "path" && e.attribute("stroke") == "#ED7D31") {
      const std::string d(*e.attribute("d"));
      std::regex point("[ML]([-0-9.]+) ([-0-9.]+)");
      for (std::sregex_iterator it(d.begin(), d.end(), point), end; it != end; ++it)
        highest = std::min(highest, std::stod((*it)[2]));
    }
  }
  const double top = frame->y / 12700, height = frame->cy / 12700;
  EXPECT_LT(highest, top + height * 0.35);
}


// The chart frame of a slide of the design deck, and the slide's drawing parsed.
std::pair<const ShapeRecord*, xml::Document> chartOf(const SlideRecord& slide) {
  const ShapeRecord* frame = nullptr;
  for (const auto& s : slide.shapes)
    if (s.chart) frame = &s;
  return {frame, xml::Document::parse(renderSlide(slide))};
}

TEST(DesignedDeck, ColumnsAndALineShareOneValueAxis) {
  const auto [frame, doc] = chartOf(designDeck().slides.at(6));
  ASSERT_TRUE(frame);
  ASSERT_FALSE(doc.hasParserError());
  const ChartData& chart = *frame->chart;
  ASSERT_EQ(chart.series.size(), 3u);
  EXPECT_EQ(chart.series[2].kind, "line");
  for (const auto& s : chart.series) EXPECT_FALSE(s.secondary);
  const Trendline& linear = chart.series[0].trendlines.at(0);
  EXPECT_EQ(linear.type, "linear");
  EXPECT_EQ(linear.color, "#1F3864");
  EXPECT_EQ(linear.dash, "sysDash");
  EXPECT_DOUBLE_EQ(linear.forward, 0.5);
  EXPECT_EQ(chart.series[1].trendlines.at(0).type, "movingAvg");

  // The Q1 column (120) and the line's Q1 point (140) measured on one scale from one base.
  double base = 0, column = 0, lineY = 0;
  int twoHundredFifty = 0, trendlines = 0;
  std::set<std::string> texts;
  for (const auto& e : doc.descendants()) {
    if (e.localName() == "text") {
      texts.insert(e.textContent());
      twoHundredFifty += e.textContent() == "250";
    }
    if (e.localName() == "path" && e.attribute("class") == "trendline") ++trendlines;
    // The first tall rectangle of the colour (not its legend box).
    if (e.localName() == "rect" && e.attribute("fill") == "#4472C4" && column == 0 &&
        std::stod(std::string(*e.attribute("height"))) > 20) {
      column = std::stod(std::string(*e.attribute("y")));
      base = column + std::stod(std::string(*e.attribute("height")));
    }
    if (e.localName() == "path" && e.attribute("stroke") == "#ED7D31" && !e.attribute("class")) {
      const std::string d(*e.attribute("d"));
      lineY = std::stod(d.substr(d.find(' ') + 1));
    }
  }
  ASSERT_GT(base, column);
  EXPECT_NEAR(base - lineY, (base - column) * 140 / 120, 0.1);
  EXPECT_EQ(twoHundredFifty, 1);  // one value axis, labelled once
  EXPECT_EQ(trendlines, 2);
  // Legend entries for the trendlines after their series'.
  EXPECT_TRUE(texts.contains("Linear (Revenue)"));
  EXPECT_TRUE(texts.contains("2 per. Mov. Avg. (Cost)"));
}

TEST(DesignedDeck, ScatterTrendlinesFollowTheirPointsAndShowTheirEquation) {
  const auto [frame, doc] = chartOf(designDeck().slides.at(7));
  ASSERT_TRUE(frame);
  const ChartData& chart = *frame->chart;
  ASSERT_EQ(chart.series.size(), 3u);
  EXPECT_EQ(chart.series[2].color, "#70AD47");  // from its markers: the series has no line
  std::vector<std::string> strokes;
  bool equation = false;
  for (const auto& e : doc.descendants()) {
    if (e.localName() == "path" && e.attribute("class") == "trendline")
      strokes.emplace_back(*e.attribute("stroke"));
    if (e.localName() == "text" && e.textContent().starts_with("y = 0.7487e^(0.4692x)"))
      equation = e.textContent().ends_with("R² = 0.9999");
  }
  EXPECT_EQ(strokes, (std::vector<std::string>{"#4472C4", "#ED7D31", "#70AD47"}));
  EXPECT_TRUE(equation);
}

}  // namespace
}  // namespace orvane::slides
