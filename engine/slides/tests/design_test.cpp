// Drawing as designed: geometry, fills, outlines, the theme's style matrix, masters'
// own themes, tables with styles and merges, charts from their cached values.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <regex>
#include <set>

#include "containers/xml_tree.h"
#include "slides/chart_model.h"
#include "slides/chart_trend.h"
#include "slides/deck.h"
#include "slides/geometry.h"
#include "slides/slide_renderer.h"
#include "slides/tests/deck_fixtures.h"

namespace orvane::slides {
namespace {

using testing::deckFixture;

// The end points of a path's segments (control points left out), as (x, y) pairs.
std::vector<std::pair<double, double>> endPoints(const std::string& d) {
  // Pairs are collected into `out` as each command's numbers are read, so a trailing command with
  // too few numbers simply adds nothing.
  std::vector<std::pair<double, double>> out;
  std::vector<double> numbers;
  char op = 0;
  auto flush = [&] {
    // Arcs carry seven numbers per segment and cubic curves six; every other command, Z included,
    // is read in pairs, and the last two numbers of each group are the end point, so "C1 2 3 4 5
    // 6" yields (5, 6).
    const std::size_t take = op == 'A' ? 7 : op == 'C' ? 6 : 2;
    // Numbers left over after the last whole group are dropped, and Z, having no numbers, adds no
    // point.
    for (std::size_t i = 0; i + take <= numbers.size(); i += take)
      out.emplace_back(numbers[i + take - 2], numbers[i + take - 1]);
    numbers.clear();
  };
  std::size_t i = 0;
  while (i < d.size()) {
    const char c = d[i];
    // A letter closes the previous command, so its numbers must be flushed with the old command's
    // group size before `op` changes.
    if (std::isalpha(static_cast<unsigned char>(c))) {
      flush();
      op = c;
      ++i;
    } else if (c == ' ') {
      ++i;
    } else {
      std::size_t used = 0;
      // std::stod stops where the number ends and reports how many characters it used, so "10-5"
      // is read as 10 and then -5 without needing a space between them.
      numbers.push_back(std::stod(d.substr(i), &used));
      i += used;
    }
  }
  // The last command has no letter after it to trigger a flush.
  flush();
  return out;
}

// Every listed preset must be known and give at least one path; outside the reachOut set, each end
// point must fall within the box 10..210 by 20..120, allowing 1e-3 for rounding.
TEST(Geometry, EveryPresetStaysInItsBox) {
  const GeometryBox box{10, 20, 200, 100};
  const std::set<std::string> reachOut = {"wedgeRectCallout", "wedgeRoundRectCallout",
                                          "wedgeEllipseCallout", "cloud", "cloudCallout"};
  for (const char* name :
       {"rect", "roundRect", "snip1Rect", "snip2SameRect", "round1Rect", "round2SameRect",
        "snipRoundRect", "ellipse", "triangle", "rtTriangle", "diamond", "parallelogram",
        "trapezoid", "pentagon", "hexagon", "octagon", "chevron", "homePlate", "rightArrow",
        "leftArrow", "upArrow", "downArrow", "leftRightArrow", "upDownArrow", "rightArrowCallout",
        "leftArrowCallout", "upArrowCallout", "downArrowCallout", "star4", "star5", "star6",
        "star8", "plus", "can", "cube", "heart", "lightningBolt", "wave", "doubleWave",
        "flowChartProcess", "flowChartDecision", "flowChartTerminator", "flowChartDocument",
        "flowChartInputOutput", "flowChartPredefinedProcess", "flowChartConnector", "donut",
        "frame", "pie", "arc", "line", "straightConnector1", "bentConnector3",
        "curvedConnector3", "wedgeRectCallout", "bevel", "foldedCorner"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(isKnownPreset(name));
    // An empty adjustment map leaves each preset at its default adjustments.
    const ShapeGeometry g = presetGeometry(name, box, {});
    ASSERT_FALSE(g.paths.empty());
    // The callouts and clouds in reachOut are only checked for having paths, not for staying
    // inside the box.
    if (reachOut.contains(name)) continue;
    for (const auto& path : g.paths) {
      ASSERT_FALSE(path.d.empty());
      // Only segment end points are tested; curve control points are not checked against the box.
      for (auto [x, y] : endPoints(path.d)) {
        EXPECT_TRUE(x >= 10 - 1e-3 && x <= 210 + 1e-3 && y >= 20 - 1e-3 && y <= 120 + 1e-3)
            << x << "," << y;
      }
    }
  }
  // Shaded faces: the bevel's four edges lit from the top left, the folded corner's back.
  std::vector<double> shades;
  for (const auto& path : presetGeometry("bevel", box, {}).paths) shades.push_back(path.shade);
  // The expected order is the plain face first, then the four edges as pairs of lighter and darker
  // shades.
  EXPECT_EQ(shades, (std::vector<double>{0, 0.2, -0.2, 0.4, -0.4}));
  const ShapeGeometry folded = presetGeometry("foldedCorner", box, {{"adj", 50000}});
  ASSERT_EQ(folded.paths.size(), 2u);
  // With adj 50000 on a 200 by 100 box the fold is 50, half the short side, so the darkened back
  // path starts at (160, 120).
  EXPECT_LT(folded.paths[1].shade, 0);
  // The fold is half the short side at most: its corner stands at (210 - 50, 120).
  EXPECT_NE(folded.paths[1].d.find("M160 120"), std::string::npos) << folded.paths[1].d;
}

TEST(Geometry, AdjustmentsUnknownNamesAndLineEnds) {
  const GeometryBox box{0, 0, 200, 100};
  // roundRect: the corner radius is adj × the shorter side, at most half of it.
  EXPECT_NE(presetGeometry("roundRect", box, {}).paths[0].d.find("A16.667 16.667"), std::string::npos);
  // With adj 50000 the radius is 0.5 × 100, the shorter side, which gives "A50 50"; the default
  // above gives 16.667 for the same box.
  EXPECT_NE(presetGeometry("roundRect", box, {{"adj", 50000}}).paths[0].d.find("A50 50"), std::string::npos);
  // Adj 90000 would give a radius of 90, but it is held to half the shorter side, so the arc stays
  // at 50.
  EXPECT_NE(presetGeometry("roundRect", box, {{"adj", 90000}}).paths[0].d.find("A50 50"), std::string::npos);
  // triangle: the apex follows adj.
  EXPECT_EQ(presetGeometry("triangle", box, {{"adj", 25000}}).paths[0].d.substr(0, 7), "M50 0L2");
  // Unknown presets are drawn as their box.
  EXPECT_EQ(presetGeometry("noSuchShape", box, {}).paths[0].d, presetGeometry("rect", box, {}).paths[0].d);
  // A line runs corner to corner; its ends point away from it.
  const ShapeGeometry line = presetGeometry("straightConnector1", box, {});
  // A connector's path is stroked only, never filled.
  EXPECT_FALSE(line.paths[0].fill);
  ASSERT_TRUE(line.start.valid && line.end.valid);
  // The line ends at the box's right edge, x = 200.
  EXPECT_NEAR(line.end.x, 200, 1e-9);
  // Each end's direction is the unit vector along the line: dx = 200 / √(200² + 100²) ≈ 0.894 at
  // the end, and the negative of that at the start.
  EXPECT_NEAR(line.end.dx, 200 / std::hypot(200, 100), 1e-9);
  EXPECT_NEAR(line.start.dx, -200 / std::hypot(200, 100), 1e-9);
}

TEST(Geometry, CustomPathsScaleIntoTheBoxAndStopAtTheirBudget) {
  CustomPath path;
  // The path's own 100 by 50 space is stretched onto the 200 by 100 box, a factor of 2 on each
  // axis.
  path.w = 100, path.h = 50;
  path.cmds = {{'M', {0, 0}}, {'L', {100, 50}}, {'A', {50, 25, 0, 90}}, {'Z', {}}};
  const ShapeGeometry g = customGeometry({path}, {10, 10, 200, 100});
  // Point (100, 50) maps to (10 + 2·100, 10 + 2·50) = (210, 110).
  EXPECT_EQ(g.paths[0].d.substr(0, 15), "M10 10L210 110A");
  CustomPath huge;
  // One hundred thousand commands would give far more text than the 160000-character bound below,
  // so this checks that output stops early.
  huge.cmds.assign(100000, PathCommand{'L', {1, 1}});
  const ShapeGeometry capped = customGeometry({huge}, {0, 0, 10, 10});
  EXPECT_LT(capped.paths[0].d.size(), 20000u * 8);
  CustomPath broken;  // commands without their points, and a first command that is not M
  // Commands missing points, an arc with none, and NaN or infinite values must not leak "nan" into
  // the path text.
  broken.cmds = {{'C', {1}}, {'A', {}}, {'Q', {NAN, INFINITY}}};
  EXPECT_EQ(customGeometry({broken}, {0, 0, 10, 10}).paths[0].d.find("nan"), std::string::npos);
}

TEST(ChartNumbers, FormatCodes) {
  const struct {
    const char* code;
    double value;
    const char* shown;
  } cases[] = {
      {"General", 8.200000000000001, "8.2"},
      {"General", 1234567, "1234567"},
      {"0.0", 3, "3.0"},
      {"0.00", -2.256, "-2.26"},
      {"#,##0", 1234567.8, "1,234,568"},
      {"0%", 0.256, "26%"},
      {"0.0%", 0.1, "10.0%"},
      {"\"$\"#,##0.00", 1234.5, "$1,234.50"},
      {"0.0;(0.0)", -2, "(2.0)"},
      {"#,##0,\"K\"", 12345, "12K"},
      {"0.0#", 1.5, "1.5"},
      {"[$€-407]#,##0", 12, "€12"},
  };
  // Worked cases: "0.0;(0.0)" formats -2 with its second section, dropping the sign to give (2.0);
  // the trailing comma in "#,##0," divides by a thousand, so 12345 becomes 12.345 and prints as
  // 12K.
  for (const auto& c : cases) EXPECT_EQ(formatChartNumber(c.value, c.code), c.shown) << c.code;
  // A NaN value is shown as an empty string.
  EXPECT_EQ(formatChartNumber(NAN, "0"), "");
}

TEST(ChartTrend, EachKindRecoversTheCurveItsPointsLieOn) {
  const std::vector<double> xs = {1, 2, 3, 4, 5, 6};
  // Builds the y values by applying f to each x from 1 to 6, so every case lies exactly on its
  // curve.
  auto ys = [&](auto f) {
    std::vector<double> out;
    for (double x : xs) out.push_back(f(x));
    return out;
  };
  const struct {
    const char* type;
    std::vector<double> ys, c;
    const char* equation;
  } cases[] = {
      {"linear", ys([](double x) { return 2 * x + 1; }), {1, 2}, "y = 2x + 1"},
      {"poly", ys([](double x) { return x * x - 8 * x + 21; }), {21, -8, 1}, "y = x² - 8x + 21"},
      {"exp", ys([](double x) { return 3 * std::exp(0.5 * x); }), {3, 0.5}, "y = 3e^(0.5x)"},
      {"log", ys([](double x) { return 2 - 4 * std::log(x); }), {2, -4}, "y = -4ln(x) + 2"},
      {"power", ys([](double x) { return 5 * std::pow(x, 1.5); }), {5, 1.5}, "y = 5x^1.5"},
  };
  for (const auto& c : cases) {
    Trendline trend;
    trend.type = c.type;
    // Coefficients come back constant first: for exp and power the pair is (a, b) in a·e^(bx) or
    // a·x^b, and for poly the constant, x and x² terms follow in that order.
    const auto fit = fitTrend(trend, xs, c.ys);
    ASSERT_TRUE(fit) << c.type;
    ASSERT_EQ(fit->c.size(), c.c.size()) << c.type;
    for (std::size_t i = 0; i < c.c.size(); ++i) EXPECT_NEAR(fit->c[i], c.c[i], 1e-9) << c.type << i;
    // An exact fit must reach an R² of 1.
    EXPECT_NEAR(fit->rSquared, 1, 1e-12) << c.type;
    // Because at(6) equals the last y for an exact fit, this holds only if at(7) is a finite
    // value, which checks that the curve can be evaluated past the data.
    EXPECT_NEAR(fit->at(7), c.ys.back() + (fit->at(7) - fit->at(6)), 1e-9);  // defined beyond the data
    EXPECT_EQ(fit->equation(), c.equation);
  }

  // A fixed intercept leaves the slope to fit: y = 2x + 1 through 0 gives Σxy / Σx².
  Trendline through;
  // Fixing the intercept at 0 leaves only the slope to fit.
  through.intercept = 0;
  // Σxy = 1·3 + 2·5 = 13 and Σx² = 1 + 4 = 5, so the slope is 2.6.
  EXPECT_NEAR(fitTrend(through, {1, 2}, {3, 5})->c[1], 13.0 / 5, 1e-12);
  // Moving averages over the last `period` points, placed at the last of them.
  Trendline average;
  average.type = "movingAvg";
  average.period = 3;
  // With period 3: (1 + 3 + 5) / 3 = 3 at x = 3, then (3 + 5 + 10) / 3 = 6 at x = 4; x = 1 and 2
  // have too few points behind them.
  const auto moving = fitTrend(average, {1, 2, 3, 4}, {1, 3, 5, 10});
  ASSERT_TRUE(moving);
  EXPECT_EQ(moving->averages, (std::vector<std::pair<double, double>>{{3, 3}, {4, 6}}));
  // A moving average has no equation text.
  EXPECT_EQ(moving->equation(), "");
  // Points outside the kind's domain and missing values are left out; too few points, or
  // points that all stand at one x, give no trend.
  Trendline exp;
  exp.type = "exp";
  // The negative y cannot be fitted by an exponential and the NaN is missing, so only (2, 2) and
  // (4, 8) are fitted: b = ln(8/2) / 2 = ln 2 and a = 2 / 4 = 0.5, giving 0.5 · 2³ = 4 at x = 3.
  const auto kept = fitTrend(exp, {1, 2, 3, 4}, {-1, 2, NAN, 8});
  ASSERT_TRUE(kept);
  EXPECT_NEAR(kept->at(3), 4, 1e-9);
  // A single point gives no trend.
  EXPECT_FALSE(fitTrend(Trendline{}, {1}, {1}));
  // When every x is 2 the slope cannot be found, so no trend is given.
  EXPECT_FALSE(fitTrend(Trendline{}, {2, 2, 2}, {1, 2, 3}));
  Trendline poly;
  poly.type = "poly";
  poly.order = 6;
  // Three points are too few for a sixth-order polynomial.
  EXPECT_FALSE(fitTrend(poly, {1, 2, 3}, {1, 4, 9}));
  // Two points cannot fill a period of three.
  EXPECT_FALSE(fitTrend(average, {1, 2}, {1, 2}));
}

TEST(ChartModel, KindsSeriesColoursAndLabels) {
  DeckContext context;
  // Only accent1 and accent2 are mapped, enough for the first two series colours checked below.
  context.themeMap = std::map<std::string, std::string>{{"accent1", "112233"}, {"accent2", "445566"}};
  const std::string ns =
      "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
  // Builds a numCache with format code "0.0", numbering one point per comma-separated value from
  // index 0.
  auto num = [](std::string values) {
    std::string pts;
    int i = 0;
    for (std::size_t start = 0; start < values.size();) {
      auto end = values.find(',', start);
      if (end == std::string::npos) end = values.size();
      pts += "<c:pt idx=\"" + std::to_string(i++) + "\"><c:v>" + values.substr(start, end - start) + "</c:v></c:pt>";
      start = end + 1;
    }
    return "<c:numRef><c:numCache><c:formatCode>0.0</c:formatCode><c:ptCount val=\"" + std::to_string(i) +
           "\"/>" + pts + "</c:numCache></c:numRef>";
  };
  const std::string xml =
      "<c:chartSpace " + ns + "><c:chart><c:plotArea>"
      "<c:pieChart><c:ser><c:tx><c:v>Share</c:v></c:tx><c:dPt><c:idx val=\"1\"/><c:spPr><a:solidFill>"
      "<a:srgbClr val=\"ff0000\"/></a:solidFill></c:spPr></c:dPt><c:dLbls><c:showVal val=\"1\"/></c:dLbls>"
      "<c:val>" + num("1,2,3") + "</c:val></c:ser></c:pieChart>"
      "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:xVal>" + num("5,6") +
      "</c:xVal><c:yVal>" + num("7,8") + "</c:yVal></c:ser></c:scatterChart>"
      "</c:plotArea><c:legend><c:legendPos val=\"b\"/></c:legend></c:chart></c:chartSpace>";
  const auto chart = readChart(context, xml);
  ASSERT_TRUE(chart);
  ASSERT_EQ(chart->series.size(), 2u);
  const auto& pie = chart->series[0];
  EXPECT_EQ(pie.kind, "pie");
  // Point 0 takes accent1, point 1 takes its dPt override (shown in upper case), and point 2 gets
  // a colour outside the two mapped accents.
  EXPECT_EQ(pie.pointColors, (std::vector<std::string>{"#112233", "#FF0000", "#A5A5A5"}));
  // The label format comes from the numCache's formatCode.
  EXPECT_EQ(pie.labelFormat, "0.0");
  const auto& scatter = chart->series[1];
  EXPECT_EQ(scatter.kind, "scatter");
  EXPECT_EQ(scatter.xs, (std::vector<double>{5, 6}));
  EXPECT_EQ(scatter.vals, (std::vector<double>{7, 8}));
  // The second series takes accent2 as its colour.
  EXPECT_EQ(scatter.color, "#445566");
  // The lineMarker scatter style draws a line between the points.
  EXPECT_TRUE(scatter.line);
  EXPECT_EQ(chart->legendPos, "b");
  // No categories are given, so the pie's three points are labelled 1 to 3.
  EXPECT_EQ(chart->cats, (std::vector<std::string>{"1", "2", "3"}));
  // A plot area holding no chart gives no chart.
  EXPECT_FALSE(readChart(context, "<c:chartSpace " + ns + "><c:chart><c:plotArea/></c:chart></c:chartSpace>"));
  // XML that does not parse gives no chart.
  EXPECT_FALSE(readChart(context, "<c:chartSpace"));
}

// Returns the first shape with a line exactly equal to text, or null if no shape has one.
const ShapeRecord* shapeWithLine(const SlideRecord& slide, const std::string& text) {
  for (const auto& s : slide.shapes)
    for (const auto& l : s.lines)
      if (l == text) return &s;
  return nullptr;
}

TEST(DesignedDeck, StyleMatrixMastersThemesAndHiddenMasterGraphics) {
  // The indexes below follow the shape order of this fixture's slides.
  const Deck deck = openDeck(deckFixture("hand-graphics.pptx"));
  ASSERT_EQ(deck.slides.size(), 9u);
  // Slide 1: every preset filled and outlined through the theme's style matrix.
  const ShapeRecord& box = deck.slides[0].shapes.at(2);
  EXPECT_EQ(box.geometry, "rect");
  EXPECT_EQ(box.fill, "#4472C4");
  ASSERT_TRUE(box.line);
  EXPECT_EQ(box.line->width, 12700);
  EXPECT_EQ(box.line->color, "#2F528F");  // accent1 shaded to half, in linear light
  const ShapeRecord& triangle = deck.slides[0].shapes.at(9);
  EXPECT_EQ(triangle.geometry, "triangle");
  // The stored adjustment value is kept as written.
  EXPECT_EQ(triangle.adjust.at("adj"), 30000);
  // Slide 2: connectors with arrowheads, rotation, flips, custom geometry.
  const auto& lines = deck.slides[1].shapes;
  // Looks for a straight connector whose tail end is a triangle arrowhead.
  const auto arrow = std::find_if(lines.begin(), lines.end(), [](const ShapeRecord& s) {
    return s.line && s.line->tail == "triangle" && s.geometry == "straightConnector1";
  });
  ASSERT_NE(arrow, lines.end());
  const ShapeRecord* rotated = shapeWithLine(deck.slides[1], "rotated");
  ASSERT_TRUE(rotated);
  EXPECT_EQ(rotated->rot, 30);
  // The rotation is kept in degrees.
  EXPECT_EQ(rotated->color, "#FFFFFF");  // the style's font colour
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const ShapeRecord& s) { return !s.customPaths.empty(); }));
  // Slide 3: gradients, a pattern, transparency, crops, a gradient background.
  const SlideRecord& fills = deck.slides[2];
  ASSERT_TRUE(fills.bgPaint);
  EXPECT_EQ(fills.bgPaint->kind, "linear");
  EXPECT_EQ(fills.shapes.at(2).paint->kind, "linear");
  EXPECT_EQ(fills.shapes.at(4).paint->kind, "radial");
  EXPECT_EQ(fills.shapes.at(5).paint->kind, "pattern");
  // The transparency is stored as a fraction from 0 to 1.
  EXPECT_DOUBLE_EQ(fills.shapes.at(7).fillAlpha, 0.5);
  // Crops are stored as fractions of the picture; here a quarter is cut from the left.
  EXPECT_NEAR(fills.shapes.at(8).crop->l, 0.25, 1e-9);
  EXPECT_TRUE(fills.shapes.at(9).isPic && fills.shapes.at(9).crop);
  // Slide 6: the diagram's stored drawing, not its texts as lines.
  const SlideRecord& diagram = deck.slides[5];
  EXPECT_TRUE(shapeWithLine(diagram, "Build"));
  EXPECT_GE(diagram.shapes.size(), 2u + 5u);
  // Slides 7 and 8: the second master's theme and background; 8 hides its decoration.
  EXPECT_EQ(deck.slides[6].shapes.size(), deck.slides[7].shapes.size() + 1);
  EXPECT_EQ(deck.slides[6].shapes.at(2).fill, "#2E7D32");
  ASSERT_TRUE(deck.slides[6].bgPaint);
  EXPECT_EQ(deck.slides[0].bgColor, "#FFFFFF");
}

TEST(DesignedDeck, TablesWithStylesMergesAndGrowingRows) {
  const Deck deck = openDeck(deckFixture("hand-graphics.pptx"));
  const SlideRecord& slide = deck.slides[8];
  const TableData& builtIn = *slide.shapes.at(2).table;
  EXPECT_TRUE(builtIn.designed);
  EXPECT_EQ(builtIn.cells[0][0].fill, "#4472C4");  // header row: accent1
  EXPECT_TRUE(builtIn.cells[0][0].bold);
  EXPECT_EQ(builtIn.cells[0][0].color, "#FFFFFF");
  // A cell that spans two columns is followed in its row by a covered cell.
  EXPECT_EQ(builtIn.cells[1][1].gridSpan, 2);
  EXPECT_TRUE(builtIn.cells[1][2].covered);
  // A cell that spans two rows leaves the cell below it covered.
  EXPECT_EQ(builtIn.cells[2][0].rowSpan, 2);
  EXPECT_TRUE(builtIn.cells[3][0].covered);
  // Borders also come from the built-in style.
  EXPECT_EQ(builtIn.cells[1][0].borderL.color, "#FFFFFF");
  const TableData& own = *slide.shapes.at(3).table;
  EXPECT_EQ(own.cells[1][0].borderL.color, "#ED7D31");  // the deck's own style: accent2
  EXPECT_EQ(own.cells[0][0].color, "#ED7D31");
  EXPECT_EQ(own.cells[1][2].fill, "#FFF2CC");  // the cell's own fill over the style
  EXPECT_EQ(own.cells[3][1].borderB.color, "#000000");
  EXPECT_EQ(own.cells[3][1].borderB.width, 38100);

  // The row holding the long text grows beyond its stored height; the merged cell spans.
  const std::string svg = renderSlide(slide);
  const auto doc = xml::Document::parse(svg);
  // The tallest extent reached by rectangles filled with this colour shows how far the table's
  // rows reach when drawn.
  double lowest = 0;
  for (const auto& e : doc.descendants()) {
    if (e.localName() == "rect" && e.attribute("fill") == "#CFD5EA") {
      lowest = std::max(lowest, std::stod(std::string(*e.attribute("y"))) +
                                    std::stod(std::string(*e.attribute("height"))));
    }
  }
  // The frame's top at 1,000,000 EMU plus four rows of 370,000 EMU is 2,480,000 EMU, which is
  // about 195.3 points at 12,700 EMU per point.
  const double frameBottom = (1000000.0 + 4 * 370000) / 12700;
  // The rows must reach more than 10 points past that, so the row with the long text has grown.
  EXPECT_GT(lowest, frameBottom + 10);
}

TEST(DesignedDrawing, HostileValuesStayOutOfTheMarkup) {
  ShapeRecord s;
  // A square of 100 by 100 points.
  s.cx = s.cy = 12700 * 100;
  s.geometry = "\"><script>";
  // A stop colour that is an external reference, and a NaN angle.
  s.paint = Paint{"linear", {{0, "url(#x)", 1}, {1, "#00FF00", 0.5}}, NAN, "", "", ""};
  // A line colour that tries to close its attribute and add an event handler.
  s.line = LineStyle{"red\" onload=\"x", 1, 12700, "dash", "rnd", "bevel", "triangle", "triangle"};
  s.rot = NAN;
  CustomPath p;
  p.cmds = {{'M', {NAN, 1}}, {'L', {1e300, -1e300}}};
  ShapeRecord custom = s;
  custom.customPaths = {p};
  ShapeRecord pattern = s;
  // A pattern whose preset tries to break out of its markup, with an unknown kind.
  pattern.paint = Paint{"pattern", {}, 0, "\"/><x", "#000000", "bad"};
  ShapeRecord pic = s;
  pic.isPic = true, pic.img = "data:image/png;base64,AAAA";
  // Crop fractions: cutting half from the left makes the picture 100 / (1 − 0.5) = 200 wide at x =
  // −100, and cutting a quarter from the bottom makes it 100 / 0.75 ≈ 133.333 tall.
  pic.crop = Crop{0.5, 0, 0, 0.25};
  ChartData chart;
  chart.title = "</text><script>";
  // Series name, colour, category and values all carry markup, NaN or extreme numbers.
  chart.series = {ChartSeriesData{"<b>", "red", {"\"x"}, {1, NAN, -1e308}, {}, "bar", false, true, "0.0"}};
  ShapeRecord chartShape = s;
  chartShape.chart = chart;
  SlideRecord slide;
  slide.shapes = {s, custom, pattern, pic, chartShape};
  slide.bgPaint = Paint{"radial", {{0, "#123456", 1}}, 0, "", "", ""};
  const std::string svg = renderSlide(slide);
  const auto doc = xml::Document::parse(svg);
  // The output must still parse as XML.
  ASSERT_FALSE(doc.hasParserError()) << svg;
  // Only these element names may appear in the drawing.
  const std::set<std::string> allowed = {"svg", "rect", "image", "text", "tspan", "line", "path", "g", "defs",
                                         "linearGradient", "radialGradient", "stop", "pattern",
                                         "clipPath", "circle", "ellipse"};
  // Only references to ids the renderer makes itself, a letter g, p or c followed by digits, are
  // accepted.
  const std::regex localReference("url\\(#[gpc][0-9]+\\)");
  for (const auto& e : doc.descendants()) {
    EXPECT_TRUE(allowed.contains(std::string(e.localName()))) << e.localName();
    for (pugi::xml_attribute a : e.node().attributes()) {
      const std::string name = a.name(), value = a.value();
      EXPECT_FALSE(name.starts_with("on")) << name;
      if (value.find("url(") != std::string::npos) EXPECT_TRUE(std::regex_match(value, localReference)) << value;
      // Pictures may only be embedded PNG data.
      if (name == "href") EXPECT_TRUE(value.starts_with("data:image/png;base64,"));
      EXPECT_EQ(value.find("nan"), std::string::npos) << name;
    }
  }
  // The crop lays the whole picture out larger than the box, shifted by what is cut.
  EXPECT_NE(svg.find("<image x=\"-100\" y=\"0\" width=\"200\" height=\"133.333\""), std::string::npos);
}

}  // namespace
}  // namespace orvane::slides
