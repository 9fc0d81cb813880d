/*
 * Checks that renderSlide turns a SlideRecord into well-formed SVG whose coordinates are in
 * points, at 12700 EMU per point. The tests build small records with textShape, slideWith and
 * tableShape, render them, and parse the result back through Drawing. attr and sattr then read the
 * attributes each test compares. The tests cover text placement, the order of fills, pictures and
 * text, table grids and cell styles, shrinking cell text, and what document content may not put
 * into the drawing. Golden tests compare whole drawings of hand-built slides and of fixture decks
 * against stored SVG files.
 */
#include "slides/slide_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "containers/xml_tree.h"
#include "slides/deck.h"
#include "slides/legacy_ppt_reader.h"
#include "slides/legacy_slides.h"
#include "slides/text_fit.h"

namespace orvane::slides {
namespace {

constexpr double E = 12700;  // EMU per point
// A picture data URI for shapes that only need some drawable image; the shape tests expect it to
// produce an image element.
const std::string kPng = "data:image/png;base64,iVBORw0KGgo=";

// Takes its box in points and stores it in EMU, so the renderer's conversion back to points shows
// up unchanged in the expected numbers.
ShapeRecord textShape(double leftPt, double topPt, double widthPt, double heightPt,
                      std::vector<std::string> lines) {
  ShapeRecord s;
  s.x = leftPt * E, s.y = topPt * E, s.cx = widthPt * E, s.cy = heightPt * E;
  s.lines = std::move(lines);
  return s;
}

SlideRecord slideWith(std::vector<ShapeRecord> shapes) {
  SlideRecord slide;
  slide.shapes = std::move(shapes);
  return slide;
}

// The drawing, parsed back: it must always be well-formed XML.
struct Drawing {
  // Every rendering is parsed at construction, so each test that builds a Drawing also checks that
  // the output is well-formed.
  explicit Drawing(const SlideRecord& slide) : svg(renderSlide(slide)), doc(parse(svg)) {}
  static xml::Document parse(const std::string& svg) {
    xml::Document d = xml::Document::parse(svg);
    EXPECT_FALSE(d.hasParserError()) << svg;
    return d;
  }
  // Walks all descendants, not just the root's children, and keeps document order; the tests index
  // into the result by that order.
  std::vector<xml::Element> all(std::string_view name) const {
    std::vector<xml::Element> found;
    for (const xml::Element& e : doc.descendants())
      if (e.localName() == name) found.push_back(e);
    return found;
  }
  // Must stay declared before doc: members initialise in declaration order, and doc is parsed from
  // svg.
  std::string svg;
  xml::Document doc;
};

// A missing attribute fails the expectation and yields -1, so the calling comparison fails too
// instead of throwing from stod.
double attr(const xml::Element& e, std::string_view name) {
  auto v = e.attribute(name);
  EXPECT_TRUE(v.has_value()) << name;
  return v ? std::stod(std::string(*v)) : -1;
}

// Returns the marker "<absent>" instead of an empty string, so a missing attribute shows plainly
// in a failed comparison.
std::string sattr(const xml::Element& e, std::string_view name) {
  return std::string(e.attribute(name).value_or("<absent>"));
}

TEST(SlideRendererTest, DrawingSpaceIsTheSlideInPoints) {
  // A default SlideRecord gives a 960 × 540 point space.
  Drawing d(SlideRecord{});
  xml::Element root = d.doc.documentElement();
  EXPECT_EQ(root.localName(), "svg");
  EXPECT_EQ(sattr(root, "viewBox"), "0 0 960 540");
  SlideRecord fourThree;
  // 9144000 / 12700 = 720 and 6858000 / 12700 = 540, so the viewBox follows the slide size.
  fourThree.W = 9144000, fourThree.H = 6858000;
  EXPECT_EQ(sattr(Drawing(fourThree).doc.documentElement(), "viewBox"), "0 0 720 540");
}

TEST(SlideRendererTest, TextIsPlacedByAlignmentAndAnchor) {
  struct Case {
    std::string align;
    std::optional<std::string> anchor;
    double x;
    std::string textAnchor;
    double firstBaseline;
  };
  // Box at (0, 100), 100 × 100 points; two lines at 20 points: block height 50.
  const Case cases[] = {
      {"left", "t", 2, "start", 100 + 17 + 3.6},
      {"right", "b", 98, "end", 100 + 100 - 50 + 17},
      {"center", std::nullopt, 50, "middle", 100 + 50 - 25 + 17},
      {"justify", "ctr", 2, "start", 142},
  };
  for (const Case& c : cases) {
    ShapeRecord s = textShape(0, 100, 100, 100, {"一", "二"});
    // fontSize is in hundredths of a point: 2000 is drawn as font-size 20.
    s.fontSize = 2000, s.align = c.align, s.anchor = c.anchor;
    Drawing d(slideWith({s}));
    auto spans = d.all("tspan");
    ASSERT_EQ(spans.size(), 2u) << c.align;
    EXPECT_NEAR(attr(spans[0], "x"), c.x, 1e-9) << c.align;
    EXPECT_NEAR(attr(spans[0], "y"), c.firstBaseline, 1e-9) << c.align;
    EXPECT_NEAR(attr(spans[1], "y"), c.firstBaseline + 25, 1e-9) << c.align;
    xml::Element text = d.all("text").at(0);
    EXPECT_EQ(sattr(text, "text-anchor"), c.textAnchor);
    EXPECT_EQ(sattr(text, "font-size"), "20");
    EXPECT_EQ(sattr(text, "font-family"), "PingFang SC, Microsoft YaHei, sans-serif");
  }
}

TEST(SlideRendererTest, ShapeDrawsFillThenImageThenTextAndEmptyLinesKeepTheirPlace) {
  ShapeRecord s = textShape(10, 10, 200, 50, {"a", "", "b"});
  s.fill = "#FF0000", s.rounded = true, s.img = kPng, s.bold = true, s.color = "#00FF00";
  Drawing d(slideWith({s}));
  auto rects = d.all("rect");
  // The first rect is always the slide background; shape rects follow it.
  ASSERT_EQ(rects.size(), 2u);  // background, fill
  EXPECT_EQ(sattr(rects[1], "fill"), "#FF0000");
  // A rounded corner here is 0.06 × the 50-point height, 3 points.
  EXPECT_NEAR(attr(rects[1], "rx"), 50 * 0.06, 1e-9);
  std::vector<std::string> order;
  for (const xml::Element& e : d.doc.documentElement().children())
    order.emplace_back(e.localName());
  EXPECT_EQ(order, (std::vector<std::string>{"rect", "rect", "image", "text"}));
  xml::Element text = d.all("text").at(0);
  EXPECT_EQ(sattr(text, "font-weight"), "700");
  EXPECT_EQ(sattr(text, "fill"), "#00FF00");
  // The empty middle line is drawn as a single space, so the third line keeps its own baseline.
  EXPECT_EQ(d.all("tspan").at(1).textContent(), " ");
}

TEST(SlideRendererTest, PicturesAndPlaceholderBoxes) {
  ShapeRecord pic = textShape(0, 0, 10, 10, {""});
  pic.isPic = true, pic.img = kPng;
  ShapeRecord emptyPic = pic;
  // A picture shape with no image draws nothing at all, which is why only one image element is
  // expected.
  emptyPic.img.clear();
  ShapeRecord box = textShape(100, 100, 200, 100, {});
  box.placeholder = "媒体对象", box.fontSize = 1000;
  Drawing d(slideWith({pic, emptyPic, box}));
  ASSERT_EQ(d.all("image").size(), 1u);
  EXPECT_EQ(sattr(d.all("image")[0], "preserveAspectRatio"), "none");
  EXPECT_TRUE(d.all("tspan").size() == 1);  // the picture draws no text
  // Index 1: the pictures add no rect, so the placeholder's dashed frame follows the background
  // directly.
  xml::Element frame = d.all("rect").at(1);
  EXPECT_EQ(sattr(frame, "stroke-dasharray"), "8 6");
  EXPECT_EQ(sattr(frame, "stroke"), "#d9a300");
  xml::Element caption = d.all("tspan").at(0);
  EXPECT_EQ(caption.textContent(), "媒体对象");
  // The caption is centred in its box: x = 100 + 200 / 2. y is the box's middle, 150, plus 3.5 for
  // the 10-point caption.
  EXPECT_NEAR(attr(caption, "x"), 200, 1e-9);
  EXPECT_NEAR(attr(caption, "y"), 150 + 3.5, 1e-9);
}

ShapeRecord tableShape(double heightPt, std::vector<double> rowHs, std::vector<double> colW) {
  ShapeRecord s = textShape(0, 0, 300, heightPt, {});
  TableData t;
  t.colW = std::move(colW);
  t.rowHs = std::move(rowHs);
  // At least two rows, each with three cells "a", "b", "c", whatever rowHs holds; the cells' count
  // can exceed colW's.
  std::size_t rows = std::max<std::size_t>(t.rowHs.size(), 2);
  t.rows.assign(rows, {"a", "b", "c"});
  t.cells.assign(rows, std::vector<CellStyle>(3));
  s.table = std::move(t);
  return s;
}

// Positions of the inner grid lines: vertical ones' x, horizontal ones' y.
std::pair<std::vector<double>, std::vector<double>> gridLines(const Drawing& d) {
  std::vector<double> xs, ys;
  for (const xml::Element& line : d.all("line")) {
    // A line whose two x ends match is taken as vertical; every other line counts as horizontal.
    if (attr(line, "x1") == attr(line, "x2"))
      xs.push_back(attr(line, "x1"));
    else
      ys.push_back(attr(line, "y1"));
  }
  return {xs, ys};
}

TEST(SlideRendererTest, TableRowsAndColumnsShareTheBox) {
  struct Case {
    std::vector<double> rowHs, colW;
    std::vector<double> innerYs, innerXs;
  };
  // The box is 300 × 300 points. Row heights {300, 100} scale by 300 / 400, giving an inner line
  // at 225. In the second case the 0 height takes the average of the given ones (100), not of all,
  // so the rows split evenly at 150. All-zero widths fall back to equal columns.
  const Case cases[] = {
      {{100, 100}, {1, 1, 1}, {150}, {100, 200}},
      {{100, 0}, {2, 1, 0}, {150}, {200, 300}},  // a missing height takes the average
      {{300, 100}, {0, 0, 0}, {225}, {100, 200}},
      {{}, {1, 2}, {150}, {100, 300}},  // chart: equal rows; a missing width counts 0
  };
  for (const Case& c : cases) {
    Drawing d(slideWith({tableShape(300, c.rowHs, c.colW)}));
    auto [xs, ys] = gridLines(d);
    EXPECT_EQ(ys, c.innerYs);
    EXPECT_EQ(xs, c.innerXs);
  }
}

TEST(SlideRendererTest, TableLayersAndCellStyles) {
  ShapeRecord s = tableShape(300, {100, 100}, {1, 1, 1});
  s.align = "right", s.color = "#111111", s.bold = true;
  // s.table was just set by tableShape, so dereferencing it is valid.
  TableData& t = *s.table;
  t.rows[0] = {"  ", "", "x"};
  t.cells[0][0].fill = "#ABCDEF";
  t.cells[0][1].img = kPng;  // blank text with a picture
  t.cells[0][2].align = "center", t.cells[0][2].color = "#222222";
  // 8 points would be too big for the long text in a 150-point row, and the drawn size stops at 5.
  t.cells[1][0].sz = 800;  // narrow row: shrinks, but never below 5 points
  t.rows[1][0] = std::string(2000, 'w');
  Drawing d(slideWith({s}));

  std::vector<std::string> order;
  for (const xml::Element& e : d.doc.documentElement().children())
    order.emplace_back(e.localName());
  // background, cell fill, grid frame, 2 + 1 grid lines, then cell contents by column.
  ASSERT_GE(order.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 6),
            (std::vector<std::string>{"rect", "rect", "rect", "line", "line", "line"}));
  EXPECT_EQ(sattr(d.all("rect")[1], "fill"), "#ABCDEF");
  EXPECT_EQ(sattr(d.all("rect")[2], "fill"), "none");

  auto texts = d.all("text");
  // Column 0: the long cell (row 0 is blank without picture); column 1: the picture's
  // space; then the rest in column order.
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(sattr(texts[0], "font-size"), "5");
  // With no own alignment or colour, a cell takes the shape's: right becomes end, and the colour
  // is #111111.
  EXPECT_EQ(sattr(texts[0], "text-anchor"), "end");
  EXPECT_EQ(sattr(texts[0], "fill"), "#111111");
  EXPECT_EQ(texts[1].textContent(), " ");
  EXPECT_EQ(order[6], "text");   // column 0's text
  EXPECT_EQ(order[7], "image");  // column 1's picture before its text
  // Column order gives texts[3] = row 0 of column 2. Its centre is (200 + 300) / 2 = 250.
  xml::Element centred = texts[3];
  EXPECT_EQ(centred.textContent(), "x");
  EXPECT_EQ(sattr(centred, "text-anchor"), "middle");
  EXPECT_EQ(sattr(centred, "fill"), "#222222");
  EXPECT_NEAR(attr(centred, "x"), 250, 1e-9);
  // The "b" cell: the shape's bold does not reach cell text, though its colour and alignment do.
  EXPECT_EQ(sattr(texts[2], "font-weight"), "400");
}

TEST(SlideRendererTest, CellTextShrinksToTheFloorOfItsStartSize) {
  ShapeRecord s = tableShape(20, {}, {1});
  s.table->rows = {{std::string(400, 'w')}};
  s.table->cells = {{CellStyle{}}};
  s.table->cells[0][0].sz = 1000;
  Drawing d(slideWith({s}));
  double size = attr(d.all("text").at(0), "font-size");
  // The size shrinks by a factor of 0.92 per step until the text fits the 20-point row: six steps
  // take 10 points to about 6.06.
  EXPECT_NEAR(size, 10 * 0.92 * 0.92 * 0.92 * 0.92 * 0.92 * 0.92, 1e-3);
}

TEST(SlideRendererTest, DocumentContentCannotInjectMarkupColoursOrFetches) {
  const std::string hostile = "</tspan><script>alert(1)</script>&amp;\"'<\x01\x0B\xFF";
  ShapeRecord s = textShape(0, 0, 100, 100, {hostile});
  s.color = "red\" onload=\"x";
  s.fill = "url(http://example.com/x)";
  ShapeRecord placeholder = textShape(0, 0, 10, 10, {});
  placeholder.placeholder = hostile;
  ShapeRecord table = tableShape(100, {}, {1});
  table.table->rows = {{hostile}};
  table.table->cells = {{CellStyle{}}};
  table.table->cells[0][0].fill = "#12345G";
  table.table->cells[0][0].color = "#1234567";
  table.table->cells[0][0].align = "\"><x";

  std::vector<ShapeRecord> shapes = {s, placeholder, table};
  // Images outside the allowed kinds, URIs that are not data URIs, malformed payloads and a bad
  // MIME case must all be dropped.
  for (std::string img :
       {"data:image/svg+xml;base64,PHN2Zz4=", "data:image/emf;base64,AAAA",
        "data:image/png;base64,AA\"/><script>", "http://example.com/a.png",
        "data:image/png,rawbytes", "data:image/PNG;base64,AAAA", "javascript:alert(1)"}) {
    ShapeRecord pic = textShape(0, 0, 10, 10, {});
    pic.isPic = true, pic.img = img;
    shapes.push_back(pic);
  }
  SlideRecord slide = slideWith(shapes);
  slide.bgColor = "#fff";
  // A background image that is not an image type must not be drawn either.
  slide.bgImg = "data:text/html;base64,AAAA";
  Drawing d(slide);

  const std::set<std::string> allowed = {"svg", "rect", "image", "text", "tspan", "line"};
  for (const xml::Element& e : d.doc.descendants()) {
    EXPECT_TRUE(allowed.count(std::string(e.localName()))) << e.localName();
    // Reads the raw attributes through the underlying pugixml node, so every attribute is checked,
    // not only ones named in a query.
    for (pugi::xml_attribute a : e.node().attributes()) {
      std::string name = a.name(), value = a.value();
      EXPECT_FALSE(name.starts_with("on")) << name;
      EXPECT_EQ(value.find("url("), std::string::npos) << name;
      // No attribute may carry a URI scheme. The one colon allowed is in xmlns, at index 4, after
      // its namespace URI's scheme.
      EXPECT_EQ(value.find(':'), name == "xmlns" ? 4 : std::string::npos) << name << value;
    }
  }
  EXPECT_TRUE(d.all("image").empty());
  // The rejected colours fall back to defaults: white for the background, #1A2233 for text.
  EXPECT_EQ(sattr(d.all("rect")[0], "fill"), "#FFFFFF");  // the short form is not taken
  // The texts read back as written, less what XML cannot hold (U+000B becomes a space,
  // a byte that is not UTF-8 goes).
  const std::string expected = "</tspan><script>alert(1)</script>&amp;\"'< ";
  auto texts = d.all("text");
  ASSERT_EQ(texts.size(), 3u);
  for (const xml::Element& t : texts) {
    // All three texts, including the table cell's, keep the script text as characters, so it was
    // escaped and not stripped.
    EXPECT_EQ(t.textContent().find("alert(1)") != std::string::npos, true);
    EXPECT_EQ(sattr(t, "fill"), "#1A2233");
  }
  EXPECT_EQ(texts[0].textContent(), expected);
  EXPECT_EQ(texts[1].textContent(), expected);
}

TEST(SlideRendererTest, ImageAllowList) {
  for (std::string type : {"png", "jpeg", "jpg", "gif", "bmp", "webp"})
    EXPECT_TRUE(isDrawableImage("data:image/" + type + ";base64,QUJD+/==")) << type;
  // Of these, only the empty base64 payload passes.
  for (std::string uri : {"", "data:image/png;base64,", "data:image/tiff;base64,AA",
                          "data:image/png;charset=x;base64,AA", "data:image/png;base64,A A"})
    EXPECT_EQ(isDrawableImage(uri), uri == "data:image/png;base64,") << uri;
  for (std::string color : {"#A1b2C3", "#000000"}) EXPECT_TRUE(isHexColor(color));
  // Only '#' plus exactly six hex digits, in either case, passes: short forms, a missing '#',
  // trailing space and seven digits fail.
  for (std::string color : {"#fff", "A1B2C3", "#A1B2C3 ", "#GGGGGG", "#A1B2C34", ""})
    EXPECT_FALSE(isHexColor(color)) << color;
}

// Golden drawings in fixtures/slides/drawings/; ORVANE_UPDATE_GOLDEN=1 writes them anew.
void expectGolden(const std::string& name, const SlideRecord& slide) {
  // ORVANE_FIXTURES_DIR is a compile-time path to the fixture tree.
  const std::string path = std::string(ORVANE_FIXTURES_DIR) + "/slides/drawings/" + name + ".svg";
  // The stored files end with a newline, so one is added before comparing.
  const std::string svg = renderSlide(slide) + "\n";
  // Any value of the variable, even an empty one, makes getenv non-null and rewrites the file; the
  // comparison below then reads that file back and passes.
  if (std::getenv("ORVANE_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << svg;
  // Binary mode on both sides, so line endings compare byte for byte on every platform.
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(svg, expected.str()) << name
                                 << ": if the change is meant, run again with "
                                    "ORVANE_UPDATE_GOLDEN=1 and check the new drawing";
}

const std::string kRedPixel =
    "data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg"
    "==";

TEST(SlideRendererTest, GoldenDrawings) {
  {  // Title, body and a rounded filled box on a coloured 16:9 slide.
    ShapeRecord title = textShape(48, 30, 864, 80, {"季度报告 Quarterly report"});
    title.fontSize = 4000, title.bold = true, title.align = "center";
    ShapeRecord body = textShape(48, 130, 560, 300, {"• 收入增长 12%", "", "• 新增客户：三百家"});
    body.anchor = "t", body.fontSize = 2400;
    ShapeRecord badge = textShape(640, 160, 260, 120, {"重点"});
    badge.fill = "#2E5BF0", badge.rounded = true, badge.color = "#FFFFFF", badge.align = "center";
    ShapeRecord footer = textShape(48, 480, 864, 40, {"第 1 页"});
    footer.anchor = "b", footer.align = "right", footer.fontSize = 1200;
    SlideRecord slide = slideWith({title, body, badge, footer});
    slide.bgColor = "#F4F6FA";
    expectGolden("text-shapes", slide);
  }
  {  // 4:3 with a background picture, a picture and the box for an object not drawn.
    ShapeRecord pic = textShape(40, 40, 200, 150, {""});
    pic.isPic = true, pic.img = kRedPixel;
    ShapeRecord media = textShape(300, 200, 360, 240, {});
    media.placeholder = "媒体对象（不显示）";
    SlideRecord slide = slideWith({pic, media});
    // The same picture URI serves as both a picture and the slide background.
    slide.W = 9144000, slide.H = 6858000, slide.bgImg = kRedPixel;
    expectGolden("pictures", slide);
  }
  {  // A table with a filled header row and per-cell styles.
    ShapeRecord table = textShape(60, 100, 840, 300, {});
    table.fontSize = 1400;
    TableData t;
    // Widths split 840 points as 3 : 2 : 2, that is 360, 240 and 240.
    t.colW = {3000000, 2000000, 2000000};
    // The 0 takes the average of the others, 450000, before all three rows are scaled into the
    // 300-point height.
    t.rowHs = {500000, 0, 400000};
    t.rows = {
        {"地区", "收入", "增长"}, {"华东", "1,200", "12%"}, {"华南\n（含港澳）", "800", "-3%"}};
    t.cells.assign(3, std::vector<CellStyle>(3));
    for (CellStyle& c : t.cells[0]) c.fill = "#1A2233", c.color = "#FFFFFF", c.align = "center";
    t.cells[2][2].color = "#C00000";
    t.cells[2][2].align = "right";
    table.table = t;
    expectGolden("table", slideWith({table}));
  }
  {  // A chart shown as a table: equal columns and rows.
    ShapeRecord chart = textShape(100, 100, 500, 200, {});
    chart.fontSize = 1200;
    TableData t;
    // rowHs is left empty, so the three rows share the height equally.
    t.colW = {1, 1, 1};
    t.rows = {{"", "2023", "2024"}, {"A", "10", "14"}, {"B", "7", "9"}};
    t.cells.assign(3, std::vector<CellStyle>(3));
    chart.table = t;
    expectGolden("chart-table", slideWith({chart}));
  }
}

std::vector<uint8_t> fixture(const std::string& path) {
  std::ifstream in(std::string(ORVANE_FIXTURES_DIR) + "/" + path, std::ios::binary);
  // A missing file fails the expectation and yields an empty vector; the caller's own checks then
  // fail.
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Real decks from extraction to drawing: a hand-made deck (groups, inherited placeholders,
// theme colours, table, chart, diagram, media box, picture background), the same written
// by LibreOffice, and legacy decks' drawings.
TEST(SlideRendererTest, GoldenDrawingsOfRealDecks) {
  for (std::string deck : {"hand-features", "lo-16x9", "hand-graphics"}) {
    Deck opened = openDeck(fixture("slides/" + deck + ".pptx"));
    ASSERT_FALSE(opened.slides.empty()) << deck;
    for (std::size_t i = 0; i < opened.slides.size(); ++i)
      expectGolden(deck + "-slide" + std::to_string(i + 1), opened.slides[i]);
  }
  for (std::string deck : {"three-slides", "drawing"}) {
    std::vector<SlideRecord> legacy =
        legacySlideRecords(readLegacyPpt(fixture("ppt/" + deck + ".ppt")));
    ASSERT_FALSE(legacy.empty()) << deck;
    for (std::size_t i = 0; i < legacy.size(); ++i)
      expectGolden(deck + "-ppt-slide" + std::to_string(i + 1), legacy[i]);
  }
}

}  // namespace
}  // namespace orvane::slides
