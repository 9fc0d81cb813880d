/*
 * Draws a chart's data as SVG appended to one string: title, legend and axis titles first, then a
 * pie or the series on a value axis. ChartWriter carries the output, the chart and the label size;
 * the free functions write through it. Scale maps values onto the plot: niceScale widens a data
 * range to round steps, and barRange and lineRange measure a kind's series. Bars, areas and lines
 * in one chart share one scale through Layer. A secondary axis is a second pass over a copied
 * chart holding only its series, drawn later and so on top.
 */
#include "slides/chart_drawing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "containers/xml_text.h"
#include "containers/xml_tree.h"
#include "slides/chart_model.h"
#include "slides/chart_trend.h"
#include "slides/shape_drawing.h"
#include "slides/slide_renderer.h"
#include "slides/svg_builder.h"
#include "slides/text_fit.h"

namespace orvane::slides {
namespace {

constexpr std::string_view kFont = "PingFang SC, Microsoft YaHei, sans-serif";
constexpr std::string_view kAxisColor = "#595959";
constexpr std::string_view kGridColor = "#D9D9D9";
// Fallback colours, chosen by series or point index modulo six.
const std::string kPalette[] = {"#4472C4", "#ED7D31", "#A5A5A5", "#FFC000", "#5B9BD5", "#70AD47"};

std::string n(double v) { return svg::num(v); }

// A page rectangle: top-left corner plus size, in the units of the frame box.
struct Area {
  double x, y, w, h;
};

// Appends SVG elements for one chart to one output string. The drawing functions reach its fields
// directly, and a chart copy with fewer series or other settings gets its own writer over the same
// string.
class ChartWriter {
 public:
  ChartWriter(std::string& out, const ChartData& chart, const TextMeasurer* measurer, double size)
      : out_(out), chart_(chart), measurer_(measurer), size_(size) {}

  // y is the text baseline, hence the +0.35 size offsets callers add to centre a label on a point.
  void text(double x, double y, std::string_view s, std::string_view anchor, double size,
            std::string_view color = kAxisColor, bool bold = false) {
    out_ += "<text x=\"" + n(x) + "\" y=\"" + n(y) + "\" fill=\"";
    out_ += color;
    out_ += "\" font-size=\"" + n(size) + "\" font-weight=\"" + (bold ? "700" : "400") +
            "\" font-family=\"";
    out_ += kFont;
    out_ += "\" text-anchor=\"";
    out_ += anchor;
    out_ += "\">" + xml::escape(xml::safeText(s, {.verticalTab = " "})) + "</text>";
  }
  // Negative sizes, as from a bar ending above or left of its start, are turned round by moving
  // the corner, since SVG draws no rectangle with a negative width or height.
  void rect(double x, double y, double w, double h, const std::string& fill) {
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    out_ += "<rect x=\"" + n(x) + "\" y=\"" + n(y) + "\" width=\"" + n(w) + "\" height=\"" + n(h) +
            "\" fill=\"" + fill + "\"/>";
  }
  void line(double x1, double y1, double x2, double y2, std::string_view color, double width = 0.75) {
    out_ += "<line x1=\"" + n(x1) + "\" y1=\"" + n(y1) + "\" x2=\"" + n(x2) + "\" y2=\"" + n(y2) +
            "\" stroke=\"";
    out_ += color;
    out_ += "\" stroke-width=\"" + n(width) + "\"/>";
  }
  double width(std::string_view s, double size) const { return textWidth(s, size, false, measurer_); }

  // A point's own colour only when it is a #hex colour, else the palette by point index; a series'
  // colour likewise, else the palette by series index, so series 7 gets kPalette[1].
  std::string color(std::size_t series, std::size_t point = 0, bool byPoint = false) const {
    const auto& s = chart_.series[series];
    if (byPoint) {
      if (point < s.pointColors.size() && isHexColor(s.pointColors[point])) return s.pointColors[point];
      return kPalette[point % 6];
    }
    return isHexColor(s.color) ? s.color : kPalette[series % 6];
  }

  std::string& out_;
  const ChartData& chart_;
  const TextMeasurer* measurer_;
  // Label font size, set by drawChart.
  double size_;
};

// A value range with its tick step, 0..1 in steps of 0.2 by default.
struct Scale {
  double min = 0, max = 1, step = 0.2;
  // Maps v linearly onto a span starting at from; a negative length runs upward, as for a y axis.
  // Example: min 0, max 50, at(25, 100, -80) = 100 − 40 = 60.
  double at(double v, double from, double length) const { return from + (v - min) / (max - min) * length; }
};

// Widens lo..hi to about five round steps. Zero is pulled in unless the chart fixes that end, and
// fixed limits replace the data's. The step is the first of 1, 2, 2.5, 5, 10 times the power of
// ten below range / 5. Example: 0..37 gives raw 7.4, magnitude 1, step 10 and 0..40; 0..123 gives
// raw 24.6, step 25 and 0..125.
Scale niceScale(double lo, double hi, const ChartData& chart) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0, hi = 1;
  if (lo > 0 && !chart.minValue) lo = 0;
  if (hi < 0 && !chart.maxValue) hi = 0;
  if (chart.minValue) lo = *chart.minValue;
  if (chart.maxValue) hi = *chart.maxValue;
  // An empty or reversed range, as when every value is equal, gets a width of one.
  if (hi <= lo) hi = lo + 1;
  const double raw = (hi - lo) / 5;
  const double mag = std::pow(10, std::floor(std::log10(raw)));
  double step = mag;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = m * mag;
    if (step >= raw) break;
  }
  Scale s;
  s.step = step;
  s.min = chart.minValue ? *chart.minValue : std::floor(lo / step) * step;
  s.max = chart.maxValue ? *chart.maxValue : std::ceil(hi / step) * step;
  if (s.max <= s.min) s.max = s.min + step;
  // Limits from a damaged file can make the range overflow or the step vanish.
  if (!std::isfinite(step) || step <= 0 || !std::isfinite(s.max - s.min)) return Scale{};
  return s;
}

// The scale's tick values. A step too small to move a value, or one that would give absurdly
// many ticks, stops the walk at a bounded count.
std::vector<double> ticks(const Scale& s) {
  constexpr std::size_t kMaxTicks = 100;
  std::vector<double> out;
  // The small tolerance keeps the last tick when summed steps overshoot max slightly; sums next to
  // zero snap to 0 so the label reads 0.
  for (double v = s.min; v <= s.max + s.step * 1e-6 && out.size() < kMaxTicks; v += s.step) {
    out.push_back(std::fabs(v) < s.step * 1e-9 ? 0 : v);
    if (v + s.step == v) break;
  }
  return out;
}

struct LegendEntry {
  std::string name, color;
  std::optional<LineStyle> line;  // a trendline's entry: a stroke in its style, not a box
};

// A trendline's legend name: its own, or its kind and its series' name.
std::string trendlineName(const Trendline& trend, const std::string& seriesName) {
  // Example: a moving average of period 3 on "Sales" gives "3 per. Mov. Avg. (Sales)"; an unknown
  // type is named Linear.
  if (!trend.name.empty()) return trend.name;
  std::string kind = "Linear";
  if (trend.type == "exp") kind = "Expon.";
  if (trend.type == "log") kind = "Log.";
  if (trend.type == "poly") kind = "Poly.";
  if (trend.type == "power") kind = "Power";
  if (trend.type == "movingAvg") kind = std::to_string(trend.period) + " per. Mov. Avg.";
  return kind + " (" + seriesName + ")";
}

// For pies, one entry per category coloured as its slice, up to 64. Otherwise each series, with a
// numbered default name when unnamed, followed by one entry per trendline in the trendline's
// colour or else its series'. Series are added only while fewer than 64 entries exist.
std::vector<LegendEntry> legendEntries(const ChartWriter& w, bool byPoint) {
  const ChartData& c = w.chart_;
  std::vector<LegendEntry> entries;
  if (byPoint) {
    for (std::size_t i = 0; i < c.cats.size() && i < 64; ++i) entries.push_back({c.cats[i], w.color(0, i, true), {}});
    return entries;
  }
  for (std::size_t i = 0; i < c.series.size() && entries.size() < 64; ++i) {
    const std::string name = c.series[i].name.empty() ? "系列" + std::to_string(i + 1) : c.series[i].name;
    entries.push_back({name, w.color(i), {}});
    for (const Trendline& trend : c.series[i].trendlines) {
      LineStyle line;
      line.color = isHexColor(trend.color) ? trend.color : w.color(i);
      line.width = trend.width, line.dash = trend.dash;
      entries.push_back({trendlineName(trend, name), line.color, line});
    }
  }
  return entries;
}

void drawLegend(ChartWriter& w, const Area& area, bool byPoint) {
  const ChartData& c = w.chart_;
  const std::vector<LegendEntry> entries = legendEntries(w, byPoint);
  // A box for a series or category, a short stroke in the trendline's style for a trendline.
  auto symbol = [&](const LegendEntry& e, double x, double middle, double box) {
    if (!e.line) return w.rect(x, middle - box / 2, box, box, e.color);
    w.out_ += "<line x1=\"" + n(x) + "\" y1=\"" + n(middle) + "\" x2=\"" + n(x + box) + "\" y2=\"" +
              n(middle) + '"' + strokeAttributes(*e.line) + "/>";
  };
  const double size = w.size_, box = size * 0.7, gap = size * 0.6;
  const bool vertical = c.legendPos == "r" || c.legendPos == "l";
  // Left and right legends stack entries 1.4 sizes apart, the block centred on the area's middle;
  // others form one row, centred when it fits and starting at the left edge when it does not.
  if (vertical) {
    double y = area.y + area.h / 2 - entries.size() * size * 1.4 / 2;
    for (const auto& e : entries) {
      symbol(e, area.x, y + size * 0.7, box);
      w.text(area.x + box + gap / 2, y + size * 1.05, e.name, "start", size);
      y += size * 1.4;
    }
  } else {
    double total = 0;
    // The row is measured first so it can be centred; each entry takes the box, half a gap, its
    // text and a full gap.
    for (const auto& e : entries) total += box + gap / 2 + w.width(e.name, size) + gap;
    double x = area.x + std::max(0.0, (area.w - total) / 2);
    const double y = area.y + area.h / 2;
    for (const auto& e : entries) {
      symbol(e, x, y, box);
      w.text(x + box + gap / 2, y + size * 0.35, e.name, "start", size);
      x += box + gap / 2 + w.width(e.name, size) + gap;
    }
  }
}

// Only the first series is drawn; zero, negative and non-finite values get no slice but still use
// up their point's colour index. Slices run clockwise from twelve o'clock, each spanning its share
// of 2π. Example: values 1, 1, 2 give π/2, π/2 and π, the first ending at three o'clock.
void drawPie(ChartWriter& w, const Area& plot) {
  const ChartData& c = w.chart_;
  const auto& s = c.series.front();
  double total = 0;
  for (double v : s.vals)
    if (std::isfinite(v) && v > 0) total += v;
  if (!(total > 0)) return;
  const double r = std::min(plot.w, plot.h) / 2 * 0.92;
  const double cx = plot.x + plot.w / 2, cy = plot.y + plot.h / 2;
  const double hole = s.kind == "doughnut" ? r * c.holeSize : 0;
  double angle = -std::numbers::pi / 2;
  auto pt = [&](double radius, double a) { return n(cx + radius * std::cos(a)) + ' ' + n(cy + radius * std::sin(a)); };
  for (std::size_t i = 0; i < s.vals.size(); ++i) {
    const double v = s.vals[i];
    if (!std::isfinite(v) || v <= 0) continue;
    const double sweep = v / total * 2 * std::numbers::pi;
    const double end = angle + sweep;
    // SVG's large-arc flag, needed once a slice passes half the circle.
    const std::string large = sweep > std::numbers::pi ? "1" : "0";
    std::string d;
    // One arc cannot end where it starts, so a whole circle is two half arcs; the hole is traced
    // the other way and cut out by the even-odd fill.
    if (sweep >= 2 * std::numbers::pi - 1e-9) {
      d = "M" + pt(r, angle) + "A" + n(r) + ' ' + n(r) + " 0 1 1 " + pt(r, angle + std::numbers::pi) + "A" + n(r) +
          ' ' + n(r) + " 0 1 1 " + pt(r, angle) + "Z";
      if (hole > 0)
        d += "M" + pt(hole, angle) + "A" + n(hole) + ' ' + n(hole) + " 0 1 0 " + pt(hole, angle + std::numbers::pi) +
             "A" + n(hole) + ' ' + n(hole) + " 0 1 0 " + pt(hole, angle) + "Z";
    } else if (hole > 0) {
      // A ring segment: outer arc clockwise, in to the hole, inner arc back.
      d = "M" + pt(r, angle) + "A" + n(r) + ' ' + n(r) + " 0 " + large + " 1 " + pt(r, end) + "L" + pt(hole, end) +
          "A" + n(hole) + ' ' + n(hole) + " 0 " + large + " 0 " + pt(hole, angle) + "Z";
    } else {
      d = "M" + n(cx) + ' ' + n(cy) + "L" + pt(r, angle) + "A" + n(r) + ' ' + n(r) + " 0 " + large + " 1 " +
          pt(r, end) + "Z";
    }
    w.out_ += "<path d=\"" + d + "\" fill=\"" + w.color(0, i, true) +
              "\" fill-rule=\"evenodd\" stroke=\"#FFFFFF\" stroke-width=\"0.75\"/>";
    if (s.labelFormat) {
      // Labels sit halfway across a doughnut's ring, or at 65% of a pie's radius.
      const double mid = angle + sweep / 2, lr = hole > 0 ? (r + hole) / 2 : r * 0.65;
      w.text(cx + lr * std::cos(mid), cy + lr * std::sin(mid) + w.size_ * 0.35,
             formatChartNumber(v, *s.labelFormat), "middle", w.size_, "#FFFFFF");
    }
    angle = end;
  }
}

// One gridline and label per tick. Horizontal values, from bars laid sideways, get vertical
// gridlines with labels below; otherwise horizontal gridlines with labels left of the plot, or
// right of it for a right-hand axis.
void drawAxes(ChartWriter& w, const Area& plot, const Scale& scale, bool horizontalValues) {
  const ChartData& c = w.chart_;
  for (double v : ticks(scale)) {
    const std::string label = formatChartNumber(v, c.valueFormat);
    if (horizontalValues) {
      const double x = scale.at(v, plot.x, plot.w);
      if (c.gridlines) w.line(x, plot.y, x, plot.y + plot.h, kGridColor);
      if (c.showValueAxis) w.text(x, plot.y + plot.h + w.size_ * 1.2, label, "middle", w.size_);
    } else {
      const double y = scale.at(v, plot.y + plot.h, -plot.h);
      if (c.gridlines) w.line(plot.x, y, plot.x + plot.w, y, kGridColor);
      if (c.showValueAxis && c.valueAxisRight)
        w.text(plot.x + plot.w + w.size_ * 0.4, y + w.size_ * 0.35, label, "start", w.size_);
      else if (c.showValueAxis)
        w.text(plot.x - w.size_ * 0.4, y + w.size_ * 0.35, label, "end", w.size_);
    }
  }
}

void drawCategoryLabels(ChartWriter& w, const Area& plot, bool horizontalBars, bool centred) {
  const ChartData& c = w.chart_;
  // Skipped with a right-hand value axis, as on the secondary pass, whose categories the primary
  // pass has labelled.
  if (!c.showCategoryAxis || c.cats.empty() || c.valueAxisRight) return;
  const std::size_t count = c.cats.size();
  // Centred labels sit mid-slot among count slots; edge labels use count − 1 gaps so the first and
  // last meet the plot's sides.
  const double slot = (horizontalBars ? plot.h : plot.w) / (centred ? count : std::max<std::size_t>(count - 1, 1));
  // Column labels are thinned so each gets about three font sizes of width: size 10 and slot 12
  // give ceil(30 / 12) = 3, every third category.
  const std::size_t every = horizontalBars ? 1 : std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(w.size_ * 3 / std::max(slot, 1e-9))));
  for (std::size_t i = 0; i < count; i += every) {
    const double at = centred ? (i + 0.5) * slot : i * slot;
    if (horizontalBars) {
      // Horizontal bars count from the bottom of the plot, as drawBars places them.
      w.text(plot.x - w.size_ * 0.4, plot.y + plot.h - at + w.size_ * 0.35, c.cats[i], "end", w.size_);
    } else {
      w.text(plot.x + at, plot.y + plot.h + w.size_ * 1.2, c.cats[i], "middle", w.size_);
    }
  }
}

// A series' trendlines over the plot: `toX` places a data x on the page. Where the curve
// leaves the value scale, the line breaks.
void drawTrendlines(ChartWriter& w, std::size_t series, const std::vector<double>& xs,
                    const std::function<double(double)>& toX, const Scale& scale, const Area& plot) {
  const auto& s = w.chart_.series[series];
  if (s.trendlines.empty() || xs.empty()) return;
  // The data's x extent comes only from pairs where both x and value are finite.
  double xlo = INFINITY, xhi = -INFINITY;
  for (std::size_t k = 0; k < xs.size() && k < s.vals.size(); ++k) {
    if (!std::isfinite(xs[k]) || !std::isfinite(s.vals[k])) continue;
    xlo = std::min(xlo, xs[k]), xhi = std::max(xhi, xs[k]);
  }
  if (!(xlo <= xhi)) return;
  auto yAt = [&](double v) { return scale.at(v, plot.y + plot.h, -plot.h); };
  for (const Trendline& trend : s.trendlines) {
    const auto fit = fitTrend(trend, xs, s.vals);
    if (!fit) continue;
    // A moving average comes as its own points; other fits are sampled at 65 evenly spaced x over
    // the extent widened by the backward and forward periods.
    std::vector<std::pair<double, double>> points = fit->averages;
    if (points.empty()) {
      constexpr int kSteps = 64;
      const double from = xlo - trend.backward, to = xhi + trend.forward;
      for (int i = 0; i <= kSteps; ++i) {
        const double x = from + (to - from) * i / kSteps;
        points.emplace_back(x, fit->at(x));
      }
    }
    std::string d;
    bool pen = false;
    for (const auto& [x, y] : points) {
      const double px = toX(x);
      // A point off the scale or not finite lifts the pen, so the next drawn point starts a new
      // subpath.
      if (!std::isfinite(y) || y < scale.min || y > scale.max || !std::isfinite(px)) {
        pen = false;
        continue;
      }
      d += (pen ? "L" : "M") + n(px) + ' ' + n(yAt(y));
      pen = true;
    }
    if (d.empty()) continue;
    LineStyle line;
    line.color = isHexColor(trend.color) ? trend.color : w.color(series);
    line.width = trend.width, line.dash = trend.dash, line.cap = "rnd";
    w.out_ += "<path class=\"trendline\" d=\"" + d + "\" fill=\"none\"" + strokeAttributes(line) + "/>";
    std::string label;
    if (trend.showEquation) label = fit->equation();
    // R² is shown only for fitted curves, not moving averages, to four decimals.
    if (trend.showRSquared && fit->averages.empty() && std::isfinite(fit->rSquared)) {
      char r2[32];
      std::snprintf(r2, sizeof r2, "R² = %.4f", fit->rSquared);
      label += (label.empty() ? "" : "  ") + std::string(r2);
    }
    if (!label.empty()) {
      // The label ends at the right end of the data, held inside the plot, and stands just above
      // the curve there.
      const double x = std::min(toX(xhi), plot.x + plot.w), y = std::clamp(yAt(fit->at(xhi)), plot.y, plot.y + plot.h);
      w.text(x, std::isfinite(y) ? y - w.size_ * 0.6 : plot.y + w.size_, label, "end", w.size_);
    }
  }
}

// The category positions 1, 2, … n as a trendline's x values.
std::vector<double> categoryXs(std::size_t count) {
  std::vector<double> xs(count);
  for (std::size_t k = 0; k < count; ++k) xs[k] = static_cast<double>(k + 1);
  return xs;
}

// The value range of bars as stacked or clustered, and of lines and areas.
std::pair<double, double> barRange(const ChartData& c) {
  const bool stacked = c.grouping == "stacked" || c.grouping == "percentStacked";
  double lo = 0, hi = 0;
  for (std::size_t k = 0; k < c.cats.size(); ++k) {
    double pos = 0, neg = 0;
    for (const auto& s : c.series) {
      const double v = k < s.vals.size() && std::isfinite(s.vals[k]) ? s.vals[k] : 0;
      (v >= 0 ? pos : neg) += v;
      if (!stacked) lo = std::min(lo, v), hi = std::max(hi, v);
    }
    if (stacked) lo = std::min(lo, neg), hi = std::max(hi, pos);
  }
  if (c.grouping == "percentStacked") lo = lo < 0 ? -1 : 0, hi = 1;
  return {lo, hi};
}

// Stacked lines measure running totals per category across series, signs mixed; non-finite values
// add nothing. Zero is always included.
std::pair<double, double> lineRange(const ChartData& c) {
  const bool stacked = c.grouping == "stacked" || c.grouping == "percentStacked";
  std::vector<double> run(c.cats.size(), 0);
  double lo = 0, hi = 0;
  for (const auto& s : c.series) {
    for (std::size_t k = 0; k < c.cats.size() && k < s.vals.size(); ++k) {
      if (!std::isfinite(s.vals[k])) continue;
      const double v = stacked ? (run[k] += s.vals[k]) : s.vals[k];
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
  }
  return {lo, hi};
}

// How a kind's series are drawn among others: on a scale shared with them (axes, the
// zero line and the category labels then drawn once by the caller), or on their own.
struct Layer {
  const Scale* shared = nullptr;
};

void drawBars(ChartWriter& w, const Area& plot, Layer layer = {}) {
  const ChartData& c = w.chart_;
  const bool horizontal = c.barDir == "bar";
  const bool stacked = c.grouping == "stacked" || c.grouping == "percentStacked";
  const bool percent = c.grouping == "percentStacked";
  const std::size_t cats = c.cats.size(), nSeries = c.series.size();
  // Percent stacks divide each value by its category's total of absolute values.
  std::vector<double> totals(cats, 0);
  for (std::size_t k = 0; k < cats; ++k) {
    for (const auto& s : c.series)
      totals[k] += k < s.vals.size() && std::isfinite(s.vals[k]) ? std::fabs(s.vals[k]) : 0;
  }
  const auto [lo, hi] = barRange(c);
  const Scale scale = layer.shared ? *layer.shared : niceScale(lo, hi, c);
  if (!layer.shared) {
    ChartData forScale = c;
    // Values are drawn as fractions of their total, so the axis labels show percentages.
    if (percent) forScale.valueFormat = "0%";
    ChartWriter axisWriter(w.out_, forScale, w.measurer_, w.size_);
    drawAxes(axisWriter, plot, scale, horizontal);
  }
  const double slot = (horizontal ? plot.h : plot.w) / std::max<std::size_t>(cats, 1);
  const double gap = 1.5;
  // The 1.5 bar widths of gap are split evenly around the group. Example: slot 100 and two
  // clustered series give width 100 / 3.5 ≈ 28.6, bars starting at 21.4 and 50, leaving 21.4 free
  // after the second.
  const double barW = slot / ((stacked ? 1 : nSeries) + gap);
  // The zero line's position, with zero held inside the scale when fixed limits exclude it.
  const double zero = horizontal ? scale.at(std::clamp(0.0, scale.min, scale.max), plot.x, plot.w)
                                 : scale.at(std::clamp(0.0, scale.min, scale.max), plot.y + plot.h, -plot.h);
  for (std::size_t k = 0; k < cats; ++k) {
    double pos = 0, neg = 0;
    for (std::size_t i = 0; i < nSeries; ++i) {
      const auto& s = c.series[i];
      if (k >= s.vals.size() || !std::isfinite(s.vals[k])) continue;
      double v = s.vals[k];
      if (percent) v = totals[k] > 0 ? v / totals[k] : 0;
      double from = 0, to = v;
      if (stacked) {
        // Positives and negatives stack apart, so negative values grow down from zero.
        double& base = v >= 0 ? pos : neg;
        from = base, to = base + v, base = to;
      }
      // Clamped so bars stay inside the plot under fixed limits.
      from = std::clamp(from, scale.min, scale.max), to = std::clamp(to, scale.min, scale.max);
      const double offset = k * slot + gap * barW / 2 + (stacked ? 0 : i * barW);
      // Per-point colouring only where the point has a colour set, and then the palette by point
      // when that colour is not #hex.
      std::string color = w.color(i, k, s.pointColors.size() > k && !s.pointColors[k].empty());
      if (horizontal) {
        const double x1 = scale.at(from, plot.x, plot.w), x2 = scale.at(to, plot.x, plot.w);
        // Horizontal bars run upward from the bottom of the plot.
        const double y = plot.y + plot.h - offset - barW;
        w.rect(x1, y, x2 - x1, barW, color);
        // Labels show the original value, also in percent stacks.
        if (s.labelFormat)
          w.text(std::max(x1, x2) + w.size_ * 0.3, y + barW / 2 + w.size_ * 0.35,
                 formatChartNumber(s.vals[k], *s.labelFormat), "start", w.size_);
      } else {
        const double y1 = scale.at(from, plot.y + plot.h, -plot.h), y2 = scale.at(to, plot.y + plot.h, -plot.h);
        const double x = plot.x + offset;
        w.rect(x, y1, barW, y2 - y1, color);
        // Stacked labels sit mid-segment; others just above the bar's top edge.
        if (s.labelFormat)
          w.text(x + barW / 2, (stacked ? (y1 + y2) / 2 + w.size_ * 0.35 : std::min(y1, y2) - w.size_ * 0.3),
                 formatChartNumber(s.vals[k], *s.labelFormat), "middle", w.size_);
      }
    }
  }
  // Trendlines through the middle of each category's bars (columns only, not stacked).
  if (!horizontal && !stacked) {
    // Trendlines pass the middle of each category's slot, at x = 1, 2, ….
    for (std::size_t i = 0; i < nSeries; ++i)
      drawTrendlines(w, i, categoryXs(c.series[i].vals.size()),
                     [&](double x) { return plot.x + (x - 0.5) * slot; }, scale, plot);
  }
  // On a shared scale the caller draws the zero line and category labels once.
  if (layer.shared) return;
  if (horizontal)
    w.line(zero, plot.y, zero, plot.y + plot.h, kAxisColor);
  else
    w.line(plot.x, zero, plot.x + plot.w, zero, kAxisColor);
  drawCategoryLabels(w, plot, horizontal, true);
}

void drawLinesAndAreas(ChartWriter& w, const Area& plot, bool area, Layer layer = {}) {
  const ChartData& c = w.chart_;
  const bool stacked = c.grouping == "stacked" || c.grouping == "percentStacked";
  const std::size_t cats = c.cats.size();
  // Running stacked totals per category, so each series sits on the ones drawn before it.
  std::vector<double> base(cats, 0);
  const auto [lo, hi] = lineRange(c);
  const Scale scale = layer.shared ? *layer.shared : niceScale(lo, hi, c);
  if (!layer.shared) drawAxes(w, plot, scale, false);
  // Lines put their points in the middle of each category, as bars do; areas reach the
  // edges, except beside bars.
  const bool centred = !area || layer.shared;
  // Example: 5 categories over 400 units give a centred slot of 80, points at 40, 120, … 360; at
  // the edges a slot of 100, points at 0, 100, … 400.
  const double slot = plot.w / (centred ? std::max<std::size_t>(cats, 1) : std::max<std::size_t>(cats - 1, 1));
  auto xAt = [&](std::size_t k) { return plot.x + (centred ? (k + 0.5) * slot : k * slot); };
  auto yAt = [&](double v) { return scale.at(std::clamp(v, scale.min, scale.max), plot.y + plot.h, -plot.h); };
  for (std::size_t i = 0; i < c.series.size(); ++i) {
    const auto& s = c.series[i];
    const std::string color = w.color(i);
    std::vector<std::pair<double, double>> pts;
    std::vector<double> under;
    for (std::size_t k = 0; k < cats; ++k) {
      // Missing values count as 0 in an area; a line leaves the point out and runs straight
      // between its neighbours.
      const double v = k < s.vals.size() && std::isfinite(s.vals[k]) ? s.vals[k] : (area ? 0 : NAN);
      if (!std::isfinite(v)) continue;
      // Each point's floor, the earlier series' stacked total or 0, for the area's way back.
      under.push_back(stacked ? base[k] : 0);
      const double top = stacked ? base[k] + v : v;
      if (stacked) base[k] = top;
      pts.emplace_back(xAt(k), yAt(top));
    }
    if (pts.empty()) continue;
    std::string d;
    for (std::size_t j = 0; j < pts.size(); ++j) d += (j ? "L" : "M") + n(pts[j].first) + ' ' + n(pts[j].second);
    if (area) {
      // The area returns along its floor in reverse order and closes.
      for (std::size_t j = pts.size(); j-- > 0;) d += "L" + n(pts[j].first) + ' ' + n(yAt(under[j]));
      w.out_ += "<path d=\"" + d + "Z\" fill=\"" + color + "\"/>";
    } else {
      w.out_ += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + color +
                "\" stroke-width=\"2\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>";
      if (s.marker) {
        for (auto [x, y] : pts)
          w.out_ += "<circle cx=\"" + n(x) + "\" cy=\"" + n(y) + "\" r=\"" + n(w.size_ * 0.3) + "\" fill=\"" + color + "\"/>";
      }
    }
    if (s.labelFormat) {
      // j walks the drawn points alongside the categories that hold a finite value.
      std::size_t j = 0;
      for (std::size_t k = 0; k < cats && j < pts.size(); ++k) {
        if (k >= s.vals.size() || !std::isfinite(s.vals[k])) continue;
        w.text(pts[j].first, pts[j].second - w.size_ * 0.5, formatChartNumber(s.vals[k], *s.labelFormat), "middle", w.size_);
        ++j;
      }
    }
    // Trendline x = 1, 2, … maps onto the same positions as the points.
    if (!area && !stacked)
      drawTrendlines(w, i, categoryXs(std::min(cats, s.vals.size())),
                     [&](double x) { return plot.x + (centred ? (x - 0.5) * slot : (x - 1) * slot); }, scale, plot);
  }
  if (layer.shared) return;
  w.line(plot.x, yAt(0), plot.x + plot.w, yAt(0), kAxisColor);
  drawCategoryLabels(w, plot, false, centred);
}

// X values come from xs or, where missing or not finite, the 1-based index. The y range always
// includes zero; the x scale drops the chart's limits, which belong to the value axis, yet
// niceScale still starts it at zero for positive data.
void drawScatter(ChartWriter& w, const Area& plot) {
  const ChartData& c = w.chart_;
  double xlo = INFINITY, xhi = -INFINITY, ylo = 0, yhi = 0;
  for (const auto& s : c.series) {
    for (std::size_t k = 0; k < s.vals.size(); ++k) {
      const double x = k < s.xs.size() && std::isfinite(s.xs[k]) ? s.xs[k] : double(k + 1);
      if (!std::isfinite(s.vals[k])) continue;
      xlo = std::min(xlo, x), xhi = std::max(xhi, x);
      ylo = std::min(ylo, s.vals[k]), yhi = std::max(yhi, s.vals[k]);
    }
  }
  ChartData noLimits = c;
  noLimits.minValue.reset(), noLimits.maxValue.reset();
  const Scale ys = niceScale(ylo, yhi, c), xs = niceScale(xlo, xhi, noLimits);
  drawAxes(w, plot, ys, false);
  for (double v : ticks(xs)) {
    w.text(xs.at(v, plot.x, plot.w), plot.y + plot.h + w.size_ * 1.2, formatChartNumber(v, "General"),
           "middle", w.size_);
  }
  // The scatter's x axis line lies along the plot's bottom, not at a zero value.
  w.line(plot.x, plot.y + plot.h, plot.x + plot.w, plot.y + plot.h, kAxisColor);
  for (std::size_t i = 0; i < c.series.size(); ++i) {
    const auto& s = c.series[i];
    if (s.line) {
      std::string d;
      for (std::size_t k = 0; k < s.vals.size(); ++k) {
        if (!std::isfinite(s.vals[k])) continue;
        const double x = k < s.xs.size() && std::isfinite(s.xs[k]) ? s.xs[k] : double(k + 1);
        d += (d.empty() ? "M" : "L") + n(xs.at(x, plot.x, plot.w)) + ' ' +
             n(ys.at(s.vals[k], plot.y + plot.h, -plot.h));
      }
      if (!d.empty())
        w.out_ += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + w.color(i) +
                  "\" stroke-width=\"2\" stroke-linejoin=\"round\"/>";
    }
    std::vector<double> pointXs(s.vals.size());
    for (std::size_t k = 0; k < s.vals.size(); ++k)
      pointXs[k] = k < s.xs.size() && std::isfinite(s.xs[k]) ? s.xs[k] : double(k + 1);
    // Trendlines go before the markers so the markers stay on top.
    drawTrendlines(w, i, pointXs, [&](double x) { return xs.at(x, plot.x, plot.w); }, ys, plot);
    for (std::size_t k = 0; k < s.vals.size(); ++k) {
      if (!std::isfinite(s.vals[k])) continue;
      const double x = k < s.xs.size() && std::isfinite(s.xs[k]) ? s.xs[k] : double(k + 1);
      w.out_ += "<circle cx=\"" + n(xs.at(x, plot.x, plot.w)) + "\" cy=\"" +
                n(ys.at(s.vals[k], plot.y + plot.h, -plot.h)) + "\" r=\"" + n(w.size_ * 0.3) +
                "\" fill=\"" + w.color(i) + "\"/>";
    }
  }
}

// The series measured on one value axis. Bars, areas and lines together share one scale,
// one set of axes and category labels: bars first, areas over them, lines on top.
void drawSeriesOnAxis(ChartWriter& w, const Area& plot) {
  const ChartData& c = w.chart_;
  // The first series' kind decides; scatter series do not make a chart mixed.
  const std::string& kind = c.series.front().kind;
  const bool mixed = std::any_of(c.series.begin(), c.series.end(), [&](const ChartSeriesData& s) {
    return s.kind != kind && s.kind != "scatter";
  });
  // One kind, or a scatter first: that kind's drawer takes every series on its own scale.
  if (!mixed || kind == "scatter") {
    if (kind == "bar") {
      drawBars(w, plot);
    } else if (kind == "scatter") {
      drawScatter(w, plot);
    } else {
      drawLinesAndAreas(w, plot, kind == "area");
    }
    return;
  }
  // Series of any kind but bar, area or line are left out of a mixed chart.
  ChartData bars = c, areas = c, lines = c;
  bars.series.clear(), areas.series.clear(), lines.series.clear();
  bars.barDir = "col";  // bars beside lines stand as columns
  for (const auto& s : c.series) {
    if (s.kind == "bar") bars.series.push_back(s);
    if (s.kind == "area") areas.series.push_back(s);
    if (s.kind == "line") lines.series.push_back(s);
  }
  // The shared range covers each group's range, bars as stacked or clustered.
  double lo = 0, hi = 0;
  for (const ChartData* part : {&bars, &areas, &lines}) {
    if (part->series.empty()) continue;
    const auto [l, h] = part == &bars ? barRange(*part) : lineRange(*part);
    lo = std::min(lo, l), hi = std::max(hi, h);
  }
  const Scale scale = niceScale(lo, hi, c);
  drawAxes(w, plot, scale, false);
  const Layer shared{&scale};
  if (!bars.series.empty()) {
    ChartWriter writer(w.out_, bars, w.measurer_, w.size_);
    drawBars(writer, plot, shared);
  }
  if (!areas.series.empty()) {
    ChartWriter writer(w.out_, areas, w.measurer_, w.size_);
    drawLinesAndAreas(writer, plot, true, shared);
  }
  if (!lines.series.empty()) {
    ChartWriter writer(w.out_, lines, w.measurer_, w.size_);
    drawLinesAndAreas(writer, plot, false, shared);
  }
  // The zero line and category labels come last, over every group.
  const double zero = scale.at(std::clamp(0.0, scale.min, scale.max), plot.y + plot.h, -plot.h);
  w.line(plot.x, zero, plot.x + plot.w, zero, kAxisColor);
  drawCategoryLabels(w, plot, false, true);
}

}  // namespace

// Lays out the frame top-down: title, legend, axis titles, then the plot with room for labels. No
// series, or a box without positive width and height, draws nothing.
void drawChart(std::string& out, DrawingIds&, const ChartData& chart, const GeometryBox& box,
               const TextMeasurer* measurer) {
  if (chart.series.empty() || !(box.width > 0) || !(box.height > 0)) return;
  // Charts label at 10 pt; small frames shrink their labels with them.
  const double size = std::clamp(std::min(box.width, box.height) / 20, 6.0, 10.0);
  ChartWriter w(out, chart, measurer, size);
  Area area{box.left + size * 0.5, box.top + size * 0.5, box.width - size, box.height - size};
  if (!chart.title.empty()) {
    const double titleSize = size * 1.4;  // chart titles: 14 pt beside 10 pt labels
    w.text(box.left + box.width / 2, area.y + titleSize, chart.title, "middle", titleSize, "#404040");
    // The title band takes 1.6 title heights from the area.
    area.y += titleSize * 1.6, area.h -= titleSize * 1.6;
  }
  const std::string& kind = chart.series.front().kind;
  const bool pie = kind == "pie" || kind == "doughnut";
  if (!chart.legendPos.empty()) {
    Area legend = area;
    // Side legends are as wide as the widest name plus two sizes, at most 35% of the area, and the
    // plot keeps half a size from them. Any other position is a band two sizes high, at the bottom
    // for "b" and at the top otherwise.
    if (chart.legendPos == "r" || chart.legendPos == "l") {
      double widest = 0;
      for (const auto& e : legendEntries(w, pie)) widest = std::max(widest, w.width(e.name, size));
      legend.w = std::min(area.w * 0.35, widest + size * 2);
      if (chart.legendPos == "r") {
        legend.x = area.x + area.w - legend.w;
      } else {
        area.x += legend.w;
      }
      area.w -= legend.w + size * 0.5;
      if (chart.legendPos == "l") area.x += size * 0.5;
    } else {
      legend.h = size * 2;
      if (chart.legendPos == "b") {
        legend.y = area.y + area.h - legend.h;
      } else {
        area.y += legend.h;
      }
      area.h -= legend.h;
    }
    drawLegend(w, legend, pie);
  }
  // Pies have no axes, so the rest of the layout is skipped.
  if (pie) {
    drawPie(w, area);
    return;
  }
  // Room for the value labels on the left and the category labels below.
  double labelWidth = size * 3;
  for (const auto& cat : chart.cats) {
    // Horizontal bar charts put category names left of the plot, so the margin grows to fit the
    // widest.
    if (chart.barDir == "bar" && kind == "bar") labelWidth = std::max(labelWidth, w.width(cat, size) + size);
  }
  const bool twoAxes = std::any_of(chart.series.begin(), chart.series.end(),
                                   [](const ChartSeriesData& s) { return s.secondary; });
  const double titleRoom = size * 1.6;
  double left = labelWidth, right = size * 0.5, bottom = size * 2.2;
  if (!chart.valueAxisTitle.empty()) left += titleRoom;
  if (!chart.categoryAxisTitle.empty()) bottom += titleRoom;
  if (twoAxes && chart.showSecondaryAxis) right += size * 3;
  if (twoAxes && !chart.secondaryAxisTitle.empty()) right += titleRoom;
  Area plot{area.x + left, area.y + size * 0.5, area.w - left - right, area.h - bottom};
  // A frame too small once margins are taken draws no series.
  if (!(plot.w > 0) || !(plot.h > 0)) return;
  // Axis titles: the value axes' turned along their axis, the categories' below the labels.
  auto turnedTitle = [&](double x, const std::string& title, int degrees) {
    const double y = plot.y + plot.h / 2;
    // The rotation turns about the title's own point, so it stays centred beside the plot.
    out += "<g transform=\"rotate(" + std::to_string(degrees) + ' ' + n(x) + ' ' + n(y) + ")\">";
    w.text(x, y, title, "middle", size, kAxisColor, true);
    out += "</g>";
  };
  if (!chart.valueAxisTitle.empty()) turnedTitle(area.x + size, chart.valueAxisTitle, -90);
  if (twoAxes && !chart.secondaryAxisTitle.empty())
    turnedTitle(area.x + area.w - size * 0.6, chart.secondaryAxisTitle, 90);
  if (!chart.categoryAxisTitle.empty())
    w.text(plot.x + plot.w / 2, plot.y + plot.h + size * 2.2 + size * 0.9, chart.categoryAxisTitle,
           "middle", size, kAxisColor, true);

  if (!twoAxes) {
    drawSeriesOnAxis(w, plot);
    return;
  }
  // The primary series with their axes and categories, then the secondary ones over them
  // on their own scale, labelled on the right.
  ChartData first = chart, second = chart;
  first.series.clear(), second.series.clear();
  for (const auto& s : chart.series) (s.secondary ? second : first).series.push_back(s);
  // The secondary pass takes its format, limits and visibility from the secondary axis settings;
  // without gridlines, and with valueAxisRight, its labels go right and its categories are not
  // drawn again.
  second.valueFormat = chart.secondaryFormat;
  second.minValue = chart.secondaryMin, second.maxValue = chart.secondaryMax;
  second.showValueAxis = chart.showSecondaryAxis;
  second.gridlines = false;
  second.valueAxisRight = true;
  ChartWriter primary(out, first, measurer, size), secondary(out, second, measurer, size);
  // Primary series first, then the secondary ones over them; a chart with only secondary series
  // gets just the second pass.
  if (!first.series.empty()) drawSeriesOnAxis(primary, plot);
  drawSeriesOnAxis(secondary, plot);
}

}  // namespace orvane::slides
