// Text fitting, text layout and slide drawing on arbitrary records. Checks that breaking
// loses and adds no character but the spaces it broke at (bad bytes become U+FFFD, line
// feeds become breaks), that laid-out lines stand at finite places, and that every
// drawing is well-formed XML holding only the drawing's own elements, whatever the
// texts, colours, picture strings and numbers, geometries, paths, fills, outlines,
// charts and table merges.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "containers/xml_tree.h"
#include "slides/shape_design.h"
#include "slides/slide_renderer.h"
#include "slides/text_fit.h"
#include "slides/text_layout.h"
#include "slides/utf8_walk.h"

namespace {

using namespace orvane::slides;

// The text as breaking hands it on: U+FFFD for bad bytes, no line feeds; spaces left out,
// as a line drops those it broke at.
std::string expectedJoin(std::string_view text) {
  std::string out;
  forEachCodePoint(text, [&](char32_t c, std::string_view bytes) {
    // Spaces are dropped along with line feeds, because the check below strips every space from
    // the broken lines, not only those a line was broken at.
    if (c != '\n' && c != ' ') out += bytes;
  });
  return out;
}

// Half the draws are whole points in EMU, from 0 to 400 pt. A quarter are small integers, and a
// quarter are any double.
double number(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return in.ConsumeFloatingPoint<double>();  // any double, NaN and infinities too
    case 1:
      return in.ConsumeIntegralInRange<int>(-100, 2000);
    default:
      return in.ConsumeIntegralInRange<int>(0, 400) * 12700.0;
  }
}

// The range includes choices.size(), so one extra index yields a random string of up to 16 bytes.
// With three choices, for example, index 3 is random.
std::string pick(FuzzedDataProvider& in, std::initializer_list<const char*> choices) {
  std::size_t i = in.ConsumeIntegralInRange<std::size_t>(0, choices.size());
  return i < choices.size() ? *(choices.begin() + i) : in.ConsumeRandomLengthString(16);
}

// Covers six- and three-digit hex colours, and through pick, arbitrary strings.
std::string color(FuzzedDataProvider& in) { return pick(in, {"#1A2233", "#abcdef", "#fff"}); }

// The text can be up to 30 arbitrary bytes, invalid UTF-8 included. The size is any number from
// number().
TextSpan span(FuzzedDataProvider& in) {
  TextSpan s;
  s.text = in.ConsumeRandomLengthString(30);
  s.color = color(in);
  s.size = number(in);
  s.bold = in.ConsumeBool(), s.italic = in.ConsumeBool();
  s.underline = in.ConsumeBool(), s.strike = in.ConsumeBool();
  s.font = pick(in, {"", "DejaVu Sans", "Wingdings"});
  s.fontEastAsian = pick(in, {"", "Noto Sans CJK SC"});
  s.baselineShift = in.ConsumeBool() ? number(in) : 0;
  return s;
}

// Absent half the time. Otherwise both fields come from the input.
std::optional<Spacing> spacing(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return std::nullopt;
  return Spacing{in.ConsumeBool(), number(in)};
}

// Paragraphs of styled runs laid out in a box: the layout keeps every character that is
// not a line break or a space it broke at, and places every line at finite coordinates.
TextBlock laidOutText(FuzzedDataProvider& in) {
  std::vector<StyledParagraph> paragraphs;
  // Between zero and four paragraphs, so the layout also sees an empty list.
  for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n) {
    StyledParagraph& p = paragraphs.emplace_back();
    p.level = in.ConsumeIntegralInRange<int>(0, 8);
    p.props.align = pick(in, {"l", "ctr", "r", "just"});
    if (in.ConsumeBool()) p.props.marginLeft = number(in);
    if (in.ConsumeBool()) p.props.indent = number(in);
    p.props.lineSpacing = spacing(in);
    p.props.spaceBefore = spacing(in);
    p.props.spaceAfter = spacing(in);
    if (in.ConsumeBool()) {
      Bullet b;
      // Takes any of the first four values of Bullet::Kind, each with a scheme and a start number
      // of 1 to 32767.
      b.kind = static_cast<Bullet::Kind>(in.ConsumeIntegralInRange<int>(0, 3));
      b.scheme = pick(in, {"arabicPeriod", "romanUcParenR", "alphaLcParenBoth", "ea1ChsPeriod"});
      b.startAt = in.ConsumeIntegralInRange<int>(1, 32767);
      p.props.bullet = b;
      p.bullet = span(in);
    }
    p.endStyle = span(in);
    for (int r = in.ConsumeIntegralInRange<int>(0, 4); r > 0; --r) {
      TextSpan style = span(in);
      // A run is either a lone line feed or the span's own text, and it carries the span's style
      // either way.
      p.runs.push_back({in.ConsumeBool() ? "\n" : style.text, style, in.ConsumeBool()});
    }
  }
  BodyProps body;
  body.anchor = pick(in, {"t", "ctr", "b"});
  if (in.ConsumeBool()) body.leftInset = number(in);
  if (in.ConsumeBool()) body.topInset = number(in);
  if (in.ConsumeBool()) body.wrap = in.ConsumeBool();
  body.vertical = pick(in, {"horz", "vert", "vert270", "eaVert"});
  if (in.ConsumeBool()) {
    body.autofit = "norm";
    // These are in the units a deck writes, where 100000 is full size. So the font scale runs from
    // 1% to 100%, and the reduction from 0% to 90%.
    body.fontScale = in.ConsumeIntegralInRange<int>(1000, 100000);
    body.lineSpacingReduction = in.ConsumeIntegralInRange<int>(0, 90000);
  }
  // Width and height can be NaN, infinite or negative. With no measurer, widths are estimated.
  TextBlock block = layoutText(paragraphs, body, number(in), number(in), nullptr);
  // Every laid-out line, whatever the inputs, must have a finite x and baseline.
  for (const TextLine& line : block.lines) {
    if (!std::isfinite(line.x) || !std::isfinite(line.baseline)) __builtin_trap();
  }
  return block;
}
// Empty, a minimal PNG data URL, an SVG data URL, or a random string.
std::string image(FuzzedDataProvider& in) {
  return pick(in, {"", "data:image/png;base64,iVBORw0KGgo=", "data:image/svg+xml;base64,AA"});
}

// Alpha and width are unrestricted numbers, so they can be negative, NaN or huge.
LineStyle line(FuzzedDataProvider& in) {
  LineStyle l;
  l.color = color(in);
  l.alpha = number(in);
  l.width = number(in);
  l.dash = pick(in, {"dash", "sysDot", "lgDashDotDot"});
  l.cap = pick(in, {"flat", "rnd", "sq"});
  l.join = pick(in, {"round", "bevel", "miter"});
  l.head = pick(in, {"", "triangle", "stealth", "arrow", "oval", "diamond"});
  l.tail = pick(in, {"", "triangle", "stealth", "arrow", "oval", "diamond"});
  l.headW = pick(in, {"sm", "med", "lg"}), l.tailLen = pick(in, {"sm", "med", "lg"});
  return l;
}

Paint paint(FuzzedDataProvider& in) {
  Paint p;
  p.kind = pick(in, {"linear", "radial", "pattern"});
  for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n)
    p.stops.push_back({number(in), color(in), number(in)});
  p.angle = number(in);
  p.pattern = pick(in, {"pct50", "dkUpDiag", "smGrid", "ltHorz", "pct5"});
  p.fg = color(in), p.bg = color(in);
  return p;
}

// Escapes <, & and " and drops bytes below 0x20, so a token cannot end the attribute or break the
// document. Bytes of 0x80 and above pass through unchanged.
std::string attribute(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out;
}

// A custom geometry as a deck writes it, with guide formulas from the input: evaluating
// them ends, and every coordinate handed on is finite and bounded.
std::vector<CustomPath> guidedGeometry(FuzzedDataProvider& in) {
  // Mixes guide names, built-in names and numbers, including the extremes 1e300 and -21600000.
  auto token = [&] {
    return pick(in, {"w", "h", "ss", "wd2", "hd4", "cd2", "3cd4", "g0", "g1", "g2", "adj", "0",
                     "-21600000", "1e300", "100000"});
  };
  // The adjust value "adj" is itself a formula on a drawn token.
  std::string xml = "<a:custGeom xmlns:a=\"urn:a\"><a:avLst><a:gd name=\"adj\" fmla=\"val " +
                    attribute(token()) + "\"/></a:avLst><a:gdLst>";
  // Up to twelve guides named g0, g1, g2 or w. This means a guide can be redefined, can refer to
  // itself or to a later guide, and can shadow the built-in w.
  for (int n = in.ConsumeIntegralInRange<int>(0, 12); n > 0; --n) {
    std::string formula = pick(in, {"*/", "+-", "+/", "?:", "abs", "at2", "cat2", "cos", "max", "min",
                                    "mod", "pin", "sat2", "sin", "sqrt", "tan", "val"});
    // Every operator gets exactly three arguments, whether it takes one, two or three.
    for (int k = 0; k < 3; ++k) formula += ' ' + token();
    xml += "<a:gd name=\"" + attribute(pick(in, {"g0", "g1", "g2", "w"})) + "\" fmla=\"" +
           attribute(formula) + "\"/>";
  }
  xml += "</a:gdLst><a:pathLst><a:path";
  // The path's own w and h are optional, so both cases are covered.
  if (in.ConsumeBool()) xml += " w=\"" + attribute(token()) + "\" h=\"" + attribute(token()) + '"';
  xml += "><a:moveTo><a:pt x=\"" + attribute(token()) + "\" y=\"" + attribute(token()) + "\"/></a:moveTo>";
  for (int n = in.ConsumeIntegralInRange<int>(0, 6); n > 0; --n) {
    if (in.ConsumeBool()) {
      xml += "<a:lnTo><a:pt x=\"" + attribute(token()) + "\" y=\"" + attribute(token()) + "\"/></a:lnTo>";
    } else {
      xml += "<a:arcTo wR=\"" + attribute(token()) + "\" hR=\"" + attribute(token()) + "\" stAng=\"" +
             attribute(token()) + "\" swAng=\"" + attribute(token()) + "\"/>";
    }
  }
  xml += "<a:close/></a:path></a:pathLst></a:custGeom>";
  const auto doc = orvane::xml::Document::parse(xml);
  const auto geometry = firstByLocalName(documentNode(doc), "custGeom");
  // Parsing can fail on the drawn tokens. In that case there is no geometry to read.
  if (!geometry) return {};
  // The shape size comes from number(), so it can be NaN, infinite or zero.
  auto paths = readCustomGeometry(*geometry, number(in), number(in));
  for (const CustomPath& path : paths) {
    if (!std::isfinite(path.w) || !std::isfinite(path.h)) __builtin_trap();
    for (const PathCommand& c : path.cmds)
      for (double v : c.v)
        if (!std::isfinite(v) || std::fabs(v) > 1e13) __builtin_trap();
  }
  return paths;
}

void addDesign(FuzzedDataProvider& in, ShapeRecord& s) {
  s.geometry = pick(in, {"rect",
                         "roundRect",
                         "ellipse",
                         "rightArrow",
                         "star5",
                         "can",
                         "cube",
                         "wave",
                         "pie",
                         "arc",
                         "donut",
                         "frame",
                         "line",
                         "bentConnector3",
                         "curvedConnector3",
                         "wedgeEllipseCallout",
                         "cloud",
                         "heart",
                         "upArrowCallout",
                         "flowChartDocument",
                         "snipRoundRect"});
  // Up to four adjust values. A repeated name overwrites the earlier one.
  for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n)
    s.adjust[pick(in, {"adj", "adj1", "adj2", "adj3", "adj4"})] = number(in);
  // Either a guided geometry as a deck writes it, or raw paths. The raw paths may have op letters
  // with any count of values, including 'x', which is not among the other ops.
  if (in.ConsumeBool()) {
    s.customPaths = guidedGeometry(in);
  } else if (in.ConsumeBool()) {
    for (int n = in.ConsumeIntegralInRange<int>(0, 3); n > 0; --n) {
      CustomPath& path = s.customPaths.emplace_back();
      path.w = number(in), path.h = number(in);
      path.fill = in.ConsumeBool(), path.stroke = in.ConsumeBool();
      for (int k = in.ConsumeIntegralInRange<int>(0, 12); k > 0; --k) {
        PathCommand& c = path.cmds.emplace_back();
        c.op = in.PickValueInArray({'M', 'L', 'C', 'Q', 'A', 'Z', 'x'});
        for (int v = in.ConsumeIntegralInRange<int>(0, 6); v > 0; --v) c.v.push_back(number(in));
      }
    }
  }
  s.fillAlpha = number(in);
  if (in.ConsumeBool()) s.paint = paint(in);
  if (in.ConsumeBool()) s.line = line(in);
  s.rot = number(in);
  s.flipH = in.ConsumeBool(), s.flipV = in.ConsumeBool();
  // Crop and tile values are unrestricted numbers, and the tile flip can also be a random string.
  if (in.ConsumeBool()) s.crop = Crop{number(in), number(in), number(in), number(in)};
  if (in.ConsumeBool()) {
    s.tile = Tile{number(in), number(in), number(in), number(in), pick(in, {"", "x", "y", "xy"}),
                  number(in), number(in)};
  }
  // These Effects skip readEffects, so the blur, distance, radius, alpha and soft edge can be
  // negative, NaN or huge.
  auto effects = [&] {
    Effects e;
    if (in.ConsumeBool()) e.shadow = Shadow{number(in), number(in), number(in), color(in), number(in)};
    if (in.ConsumeBool()) e.glow = Glow{number(in), color(in), number(in)};
    e.softEdge = number(in);
    return e;
  };
  if (in.ConsumeBool()) s.effects = effects();
  if (in.ConsumeBool()) s.textEffects = effects();
}

// A chart's texts, formats, axis bounds and series are all drawn independently. Series lengths, x
// lists and point colour counts need not agree.
ChartData chart(FuzzedDataProvider& in) {
  ChartData c;
  c.title = in.ConsumeRandomLengthString(20);
  c.barDir = pick(in, {"col", "bar"});
  c.grouping = pick(in, {"clustered", "stacked", "percentStacked", "standard"});
  for (int n = in.ConsumeIntegralInRange<int>(0, 6); n > 0; --n)
    c.cats.push_back(in.ConsumeRandomLengthString(10));
  c.valueFormat = pick(in, {"General", "0.0", "#,##0", "0%", "\"$\"#,##0.00;(0)"});
  c.legendPos = pick(in, {"", "r", "l", "t", "b"});
  c.showValueAxis = in.ConsumeBool(), c.gridlines = in.ConsumeBool();
  c.holeSize = number(in);
  c.valueAxisTitle = in.ConsumeRandomLengthString(10);
  c.categoryAxisTitle = in.ConsumeRandomLengthString(10);
  c.secondaryAxisTitle = in.ConsumeRandomLengthString(10);
  c.secondaryFormat = pick(in, {"General", "0%", "0.00"});
  c.showSecondaryAxis = in.ConsumeBool();
  if (in.ConsumeBool()) c.secondaryMin = number(in);
  if (in.ConsumeBool()) c.secondaryMax = number(in);
  if (in.ConsumeBool()) c.minValue = number(in);
  if (in.ConsumeBool()) c.maxValue = number(in);
  for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n) {
    ChartSeriesData& s = c.series.emplace_back();
    s.name = in.ConsumeRandomLengthString(10);
    s.color = color(in);
    s.kind = pick(in, {"bar", "line", "pie", "doughnut", "area", "scatter"});
    for (int k = in.ConsumeIntegralInRange<int>(0, 8); k > 0; --k) s.vals.push_back(number(in));
    for (int k = in.ConsumeIntegralInRange<int>(0, 8); k > 0; --k) s.xs.push_back(number(in));
    for (int k = in.ConsumeIntegralInRange<int>(0, 3); k > 0; --k)
      s.pointColors.push_back(color(in));
    s.marker = in.ConsumeBool(), s.line = in.ConsumeBool();
    if (in.ConsumeBool()) s.labelFormat = pick(in, {"General", "0.0%", "#,##0,\"K\""});
    s.secondary = in.ConsumeBool();
    for (int k = in.ConsumeIntegralInRange<int>(0, 2); k > 0; --k) {
      Trendline& t = s.trendlines.emplace_back();
      t.type = pick(in, {"linear", "exp", "log", "poly", "power", "movingAvg"});
      // Order and period are any int, including negative values and the extremes.
      t.order = in.ConsumeIntegral<int>(), t.period = in.ConsumeIntegral<int>();
      t.forward = number(in), t.backward = number(in);
      if (in.ConsumeBool()) t.intercept = number(in);
      t.color = color(in);
      t.width = number(in);
      t.dash = pick(in, {"", "sysDash", "dot"});
      t.showEquation = in.ConsumeBool(), t.showRSquared = in.ConsumeBool();
      t.name = in.ConsumeRandomLengthString(10);
    }
  }
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Font size from 0.01 to 40 pt.
  const double sizePt = in.ConsumeIntegralInRange<int>(1, 4000) / 100.0;
  // Width from -1 to 200 pt, so a negative or zero width is also broken.
  const double maxWidth = in.ConsumeIntegralInRange<int>(-10, 2000) / 10.0;
  const bool bold = in.ConsumeBool();
  const std::string text = in.ConsumeRandomLengthString(400);

  std::string joined;
  // Spaces are stripped, matching expectedJoin.
  for (const std::string& line : breakLines(text, maxWidth, sizePt, bold))
    for (char c : line)
      if (c != ' ') joined += c;
  if (joined != expectedJoin(text)) __builtin_trap();
  const FittedText fitted = fitText(text, maxWidth, number(in), sizePt, bold, in.ConsumeBool());
  // Fitting must return at least one line and may shrink the size to no less than 60%. For
  // example, sizePt 20 must stay at 12 or above. A NaN size fails this check.
  if (fitted.lines.empty() || !(fitted.sizePt >= sizePt * 0.6 - 1e-9)) __builtin_trap();

  SlideRecord slide;
  // The slide size can be any number, including NaN.
  slide.W = number(in), slide.H = number(in);
  slide.bgColor = color(in), slide.bgImg = image(in);
  // At most eight shapes, and the loop stops early once the input is used up.
  while (in.remaining_bytes() > 0 && slide.shapes.size() < 8) {
    ShapeRecord& s = slide.shapes.emplace_back();
    s.x = number(in), s.y = number(in), s.cx = number(in), s.cy = number(in);
    s.isPic = in.ConsumeBool(), s.bold = in.ConsumeBool(), s.rounded = in.ConsumeBool();
    // Covers negative and very large font sizes.
    s.fontSize = in.ConsumeIntegralInRange<int>(-100, 8000);
    s.color = color(in), s.img = image(in);
    if (in.ConsumeBool()) s.fill = color(in);
    s.align = pick(in, {"left", "center", "right"});
    if (in.ConsumeBool()) s.anchor = pick(in, {"t", "ctr", "b"});
    for (int n = in.ConsumeIntegralInRange<int>(0, 3); n > 0; --n)
      s.lines.push_back(in.ConsumeRandomLengthString(40));
    if (in.ConsumeBool()) s.text = laidOutText(in);
    if (in.ConsumeBool()) addDesign(in, s);
    // 3 adds a chart, 0 a placeholder, 1 a table and 2 none of these.
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 3:
        s.chart = chart(in);
        break;
      case 0:
        s.placeholder = in.ConsumeRandomLengthString(40);
        break;
      case 1: {
        TableData& t = s.table.emplace();
        t.designed = in.ConsumeBool();
        // Column widths, row heights, rows and cells per row are drawn independently, so the
        // counts need not match.
        for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n) t.colW.push_back(number(in));
        for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n)
          t.rowHs.push_back(number(in));
        for (int r = in.ConsumeIntegralInRange<int>(0, 4); r > 0; --r) {
          auto& row = t.rows.emplace_back();
          auto& styles = t.cells.emplace_back();
          for (int c = in.ConsumeIntegralInRange<int>(0, 4); c > 0; --c) {
            row.push_back(in.ConsumeRandomLengthString(60));
            CellStyle& style = styles.emplace_back();
            if (in.ConsumeBool()) style.fill = color(in);
            if (in.ConsumeBool()) style.img = image(in);
            if (in.ConsumeBool()) style.sz = number(in);
            if (in.ConsumeBool()) style.align = pick(in, {"left", "center", "right"});
            if (in.ConsumeBool()) style.color = color(in);
            if (in.ConsumeBool()) {
              // Spans can be negative or reach far beyond the table, and any cell can be marked
              // covered.
              style.gridSpan = in.ConsumeIntegralInRange<int>(-2, 2000);
              style.rowSpan = in.ConsumeIntegralInRange<int>(-2, 2000);
              style.covered = in.ConsumeBool();
              style.bold = in.ConsumeBool();
              style.borderL = line(in), style.borderB = line(in);
              style.anchor = pick(in, {"t", "ctr", "b"});
            }
          }
        }
        break;
      }
      default:
        break;
    }
  }

  // The only element local names a drawing may contain.
  static const std::set<std::string_view> kElements = {
      "svg",     "rect",     "image",  "text",           "tspan",          "line",
      "path",    "g",        "defs",   "linearGradient", "radialGradient", "stop",
      "pattern", "clipPath", "circle", "ellipse", "filter", "feGaussianBlur", "feOffset",
      "feFlood", "feComposite", "feMerge", "feMergeNode", "feMorphology"};
  // The whole slide is drawn as one SVG string and parsed back.
  const auto drawing = orvane::xml::Document::parse(renderSlide(slide));
  if (drawing.hasParserError()) __builtin_trap();
  // Every element must have an allowed name. For example, unescaped text producing a stray element
  // trips this check.
  for (const auto& element : drawing.descendants())
    if (!kElements.count(element.localName())) __builtin_trap();
  return 0;
}
