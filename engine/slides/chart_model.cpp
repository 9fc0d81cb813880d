/*
 * Turns a chart part's XML into a ChartData and renders numbers with the chart's spreadsheet-style
 * format codes. readChart parses the XML, then walks the plot area's chart groups and turns each
 * series into a ChartSeriesData with its kind, name, colours, cached values, markers, labels and
 * trendlines. A second pass over the same children reads the axes for titles, formats and bounds,
 * and marks series that sit on a secondary value axis. Last, theme accents and numbered category
 * labels fill whatever is still missing. The title placeholder is set before the series are read
 * and resolved only after, so that order matters; formatChartNumber stands alone and shares no
 * state.
 */
#include "slides/chart_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "containers/xml_tree.h"
#include "slides/slide_text.h"

namespace orvane::slides {
namespace {

// Series past the first 256 and point indices of 4096 or more are skipped; the point cap also
// bounds a trendline's period.
constexpr std::size_t kMaxSeries = 256;
constexpr std::size_t kMaxPoints = 4096;

// Searches only direct children, returning the first whose local name matches; an absent parent
// gives nullopt, so lookups can be chained.
std::optional<Element> child(const std::optional<Element>& parent, std::string_view name) {
  if (!parent) return std::nullopt;
  for (const Element& c : parent->children())
    if (c.localName() == name) return c;
  return std::nullopt;
}

std::string_view valAttr(const std::optional<Element>& element) { return attrText(element, "val"); }

// An absent element gives the fallback, and one present with no val counts as on; otherwise only
// "1" or "true" is on, so val="0" is off.
bool flagOn(const std::optional<Element>& element, bool fallback) {
  if (!element) return fallback;
  const auto v = valAttr(element);
  if (v.empty()) return true;
  return v == "1" || v == "true";
}

// The cached points of a cat/val/xVal/yVal element, placed by idx (ptCount long).
std::vector<std::string> cachedPoints(const std::optional<Element>& data, std::string* format) {
  std::vector<std::string> out;
  if (!data) return out;
  std::optional<Element> cache;
  // The first cache kind found, in this order, is the one read; number and string caches are not
  // merged.
  for (std::string_view name : {"numCache", "strCache", "numLit", "strLit"}) {
    if ((cache = firstByLocalName(data, name))) break;
  }
  if (!cache) return out;
  if (format) {
    if (auto code = firstByLocalName(cache, "formatCode")) *format = code->textContent();
  }
  // A missing ptCount gives zero length, and the points then grow the vector. For example, ptCount
  // 3 with a point at idx 5 gives six entries, with empty strings at 3 and 4.
  const double count = parseDecimal(valAttr(firstByLocalName(cache, "ptCount"))).value_or(0);
  out.resize(static_cast<std::size_t>(std::clamp(count, 0.0, double(kMaxPoints))));
  for (const Element& pt : cache->children()) {
    if (pt.localName() != "pt") continue;
    const double idx = parseDecimal(attrText(pt, "idx")).value_or(-1);
    // A missing or unparsable idx reads as -1 and is dropped, the same as an index past the cap.
    if (idx < 0 || idx >= kMaxPoints) continue;
    const auto i = static_cast<std::size_t>(idx);
    if (i >= out.size()) out.resize(i + 1);
    const auto v = firstByLocalName(pt, "v");
    // A point without a v element keeps its slot as an empty string, which numbers() turns into
    // NaN.
    out[i] = v ? v->textContent() : std::string();
  }
  return out;
}

// Unparsable or empty texts become NaN rather than being dropped, so each value keeps the position
// of its category.
std::vector<double> numbers(const std::vector<std::string>& texts) {
  std::vector<double> out;
  out.reserve(texts.size());
  for (const auto& t : texts)
    out.push_back(parseDecimal(t).value_or(std::numeric_limits<double>::quiet_NaN()));
  return out;
}

// Lookup order: for lines, the outline's solid fill comes first; then the shape's solid fill, then
// the first gradient stop; for filled shapes the outline comes last. An empty result means no
// colour was found, and readChart later gives the series an accent.
std::string seriesColor(const DeckContext& context, const std::optional<Element>& spPr,
                        bool line) {
  if (!spPr) return {};
  if (line) {
    if (auto ln = child(spPr, "ln")) {
      if (auto c = resolveColor(context, child(ln, "solidFill"))) return *c;
    }
  }
  if (auto c = resolveColor(context, child(spPr, "solidFill"))) return *c;
  if (auto g = child(spPr, "gradFill")) {
    if (auto c = resolveColor(context, firstByLocalName(g, "gs"))) return *c;
  }
  if (!line) {
    if (auto ln = child(spPr, "ln")) {
      if (auto c = resolveColor(context, child(ln, "solidFill"))) return *c;
    }
  }
  return {};
}

// Rich text is the concatenation of every outermost t element (runs "Q1" and " total" give "Q1
// total"); only when that is empty does the first v, a cached reference value, stand in.
std::string textOf(const std::optional<Element>& scope) {
  if (!scope) return {};
  std::string out;
  for (const Element& t : outermostByLocalName(*scope, "t")) out += t.textContent();
  if (out.empty()) {
    if (auto v = firstByLocalName(scope, "v")) out = v->textContent();
  }
  return out;
}

// The trendlines of a series; one drawn without a line is left out.
std::vector<Trendline> readTrendlines(const DeckContext& context, const Element& ser) {
  constexpr std::size_t kMaxTrendlines = 8;
  std::vector<Trendline> out;
  for (const Element& element : ser.children()) {
    // At most eight trendlines are kept per series; later ones are skipped.
    if (element.localName() != "trendline" || out.size() >= kMaxTrendlines) continue;
    Trendline t;
    const auto type = valAttr(child(element, "trendlineType"));
    // A missing trendlineType keeps the Trendline's default type, which must pass the check below
    // or the trendline is skipped.
    if (!type.empty()) t.type = std::string(type);
    if (t.type != "linear" && t.type != "exp" && t.type != "log" && t.type != "poly" &&
        t.type != "power" && t.type != "movingAvg")
      continue;
    auto number = [&](std::string_view name) { return parseDecimal(valAttr(child(element, name))); };
    // The polynomial order is clamped to 2..6 and the moving-average period to 2..kMaxPoints, with
    // 2 when either is absent.
    t.order = static_cast<int>(std::clamp(number("order").value_or(2), 2.0, 6.0));
    t.period = static_cast<int>(std::clamp(number("period").value_or(2), 2.0, double(kMaxPoints)));
    auto extension = [&](std::string_view name) {
      // Forward and backward extensions that are missing, infinite or NaN become 0, and large ones
      // are capped at 1e6.
      const double v = number(name).value_or(0);
      return std::isfinite(v) ? std::clamp(v, 0.0, 1e6) : 0.0;
    };
    t.forward = extension("forward"), t.backward = extension("backward");
    if (auto v = number("intercept"); v && std::isfinite(*v)) t.intercept = *v;
    if (const auto name = child(element, "name")) t.name = trimWhiteSpace(name->textContent());
    t.showEquation = flagOn(child(element, "dispEq"), false);
    t.showRSquared = flagOn(child(element, "dispRSqr"), false);
    LineStyle line;
    // "?" marks "no colour given", so an inherited default can be told apart from the empty colour
    // that the check below treats as noFill.
    line.color = "?";
    // The trendline's default width is passed in as the base, so it stays when the outline gives
    // no width.
    line.width = t.width;
    line = resolveLine(context, child(child(element, "spPr"), "ln"), line);
    if (line.color.empty()) continue;  // noFill
    if (line.color != "?") t.color = line.color;
    t.width = line.width;
    t.dash = line.dash;
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace

// Gives nullopt on an XML parse error, a missing plotArea, or when no series has any cached
// values.
std::optional<ChartData> readChart(const DeckContext& context, std::string_view chartXml) {
  const auto doc = xml::Document::parse(chartXml);
  if (doc.hasParserError()) return std::nullopt;
  const auto chart = firstByLocalName(documentNode(doc), "chart");
  const auto plot = firstByLocalName(chart, "plotArea");
  if (!plot) return std::nullopt;
  ChartData data;
  if (auto title = child(chart, "title")) data.title = textOf(child(title, "tx"));
  // A title element with no text of its own, and autoTitleDeleted not on, gets a placeholder that
  // is resolved once the series are known.
  if (data.title.empty() && child(chart, "title") && !flagOn(child(chart, "autoTitleDeleted"), false)) {
    // A title without text of its own shows the only series' name; set below.
    data.title = "\x01";
  }
  // A legend element without legendPos means the right side; with no legend element, legendPos
  // keeps the ChartData default.
  if (auto legend = child(chart, "legend")) {
    data.legendPos = std::string(valAttr(child(legend, "legendPos")));
    if (data.legendPos.empty()) data.legendPos = "r";
  }

  std::vector<std::vector<std::string>> groupAxes;  // the axis ids of each group read
  std::vector<std::size_t> groupOfSeries;            // parallel to data.series
  // Each child whose local name ends in "Chart" is a group; for example "bar3DChart" loses
  // "Chart", then "3D", and reads as "bar".
  for (const Element& group : plot->children()) {
    std::string kind(group.localName());
    if (!kind.ends_with("Chart")) continue;
    kind = kind.substr(0, kind.size() - 5);
    if (kind.ends_with("3D")) kind = kind.substr(0, kind.size() - 2);
    if (kind == "ofPie") kind = "pie";
    if (kind != "bar" && kind != "line" && kind != "pie" && kind != "doughnut" && kind != "area" &&
        kind != "scatter" && kind != "radar" && kind != "bubble")
      continue;
    if (kind == "radar") kind = "line";
    if (kind == "bubble") kind = "scatter";
    // An entry is added for every accepted group, even one without series, so the indices stored
    // in groupOfSeries keep pointing at the right group.
    groupAxes.emplace_back();
    for (const Element& id : group.children())
      if (id.localName() == "axId" && groupAxes.back().size() < 4)
        groupAxes.back().emplace_back(valAttr(id));
    if (kind == "bar") {
      // barDir and grouping are chart-wide, so a later group overwrites what an earlier one set.
      data.barDir = valAttr(child(group, "barDir")) == "bar" ? "bar" : "col";
    }
    if (auto grouping = valAttr(child(group, "grouping")); !grouping.empty() && kind != "scatter")
      data.grouping = std::string(grouping);
    if (kind == "doughnut")
      data.holeSize = std::clamp(parseDecimal(valAttr(child(group, "holeSize"))).value_or(50), 10.0, 90.0) / 100;
    for (const Element& ser : group.children()) {
      if (ser.localName() != "ser" || data.series.size() >= kMaxSeries) continue;
      ChartSeriesData s;
      s.kind = kind;
      s.name = trimWhiteSpace(textOf(child(ser, "tx")));
      s.color = seriesColor(context, child(ser, "spPr"), kind == "line" || kind == "scatter");
      // Points without a line between them show their colour in their markers.
      if (s.color.empty() && (kind == "line" || kind == "scatter"))
        s.color = seriesColor(context, child(child(ser, "marker"), "spPr"), false);
      std::string format;
      const bool xy = kind == "scatter";
      // Scatter series read Y from yVal and X from xVal; only the value cache supplies a format
      // code.
      s.vals = numbers(cachedPoints(child(ser, xy ? "yVal" : "val"), &format));
      if (xy) s.xs = numbers(cachedPoints(child(ser, "xVal"), nullptr));
      // The first series with a format other than General sets the chart's format, and only while
      // that is still "General".
      if (!format.empty() && format != "General" && data.valueFormat == "General") data.valueFormat = format;
      // Categories come from the first non-scatter series read while cats is still empty, so a
      // later series can supply them if earlier ones had none.
      if (data.cats.empty() && !xy) data.cats = cachedPoints(child(ser, "cat"), nullptr);
      for (const Element& dPt : ser.children()) {
        if (dPt.localName() != "dPt") continue;
        const double idx = parseDecimal(valAttr(child(dPt, "idx"))).value_or(-1);
        if (idx < 0 || idx >= kMaxPoints) continue;
        const auto i = static_cast<std::size_t>(idx);
        // Per-point colours grow to the highest dPt index, and the gaps stay empty.
        if (s.pointColors.size() <= i) s.pointColors.resize(i + 1);
        s.pointColors[i] = seriesColor(context, child(dPt, "spPr"), false);
      }
      if (xy) {
        const auto style = valAttr(child(group, "scatterStyle"));
        const auto ln = child(child(ser, "spPr"), "ln");
        // A missing scatterStyle, or one containing "ine" or "mooth" (line, lineMarker, smooth,
        // smoothMarker), draws lines unless the outline has noFill; "marker" and "none" draw no
        // line.
        s.line = (style.empty() || style.find("ine") != std::string_view::npos ||
                  style.find("mooth") != std::string_view::npos) &&
                 !child(ln, "noFill");
        if (style == "lineMarker" && !ln) s.line = true;
      }
      const auto marker = child(ser, "marker");
      // Scatter points always get markers. A line series gets markers unless its marker symbol is
      // "none".
      s.marker = xy || (kind == "line" && (!marker || valAttr(child(marker, "symbol")) != "none"));
      if (kind == "line" && !marker) {
        // With no series marker element, a group-level marker flag that is present and off turns
        // markers off; an absent group flag leaves them on.
        s.marker = !flagOn(child(group, "marker"), true) ? false : s.marker;
      }
      // Series-level dLbls replace the group's entirely, and the two are not merged.
      const auto labels = child(ser, "dLbls") ? child(ser, "dLbls") : child(group, "dLbls");
      if (labels && flagOn(child(labels, "showVal"), false) && !flagOn(child(labels, "delete"), false)) {
        const auto fmt = attrText(child(labels, "numFmt"), "formatCode");
        // The label format is the labels' numFmt, else the value cache's format, else General. A
        // labelFormat that stays unset means no value labels.
        s.labelFormat = fmt.empty() ? format : std::string(fmt);
        if (s.labelFormat->empty()) s.labelFormat = "General";
      }
      if (kind == "bar" || kind == "line" || kind == "scatter") s.trendlines = readTrendlines(context, ser);
      // A series with no cached values is dropped after being read, and its trendlines and colours
      // go with it.
      if (s.vals.empty()) continue;
      data.series.push_back(std::move(s));
      groupOfSeries.push_back(groupAxes.size() - 1);
    }
  }
  if (data.series.empty()) return std::nullopt;
  if (data.title == "\x01") data.title = data.series.size() == 1 ? data.series[0].name : "";

  // The first group's axes are the primary ones; a value axis of another group is the
  // secondary axis of that group's series.
  static const std::vector<std::string> kNone;
  // If the first group listed no axis ids, every axis counts as primary.
  const auto& primary = groupAxes.empty() ? kNone : groupAxes.front();
  auto isPrimary = [&](std::string_view id) {
    return primary.empty() || std::find(primary.begin(), primary.end(), id) != primary.end();
  };
  std::string secondaryId;
  // Every plot area child is checked again; chart groups and other elements match none of the
  // branches.
  for (const Element& axis : plot->children()) {
    const auto name = axis.localName();
    const bool deleted = flagOn(child(axis, "delete"), false);
    const auto id = valAttr(child(axis, "axId"));
    const std::string title = trimWhiteSpace(textOf(child(child(axis, "title"), "tx")));
    const auto position = valAttr(child(axis, "axPos"));
    const auto scaling = child(axis, "scaling");
    if (name == "valAx" && !isPrimary(id)) {
      // Only the first non-primary value axis becomes the secondary axis, and any later one is
      // ignored.
      if (!secondaryId.empty()) continue;
      secondaryId = std::string(id);
      data.showSecondaryAxis = !deleted;
      data.secondaryAxisTitle = title;
      const auto fmt = attrText(child(axis, "numFmt"), "formatCode");
      if (!fmt.empty()) data.secondaryFormat = std::string(fmt);
      if (auto v = parseDecimal(valAttr(child(scaling, "min")))) data.secondaryMin = *v;
      if (auto v = parseDecimal(valAttr(child(scaling, "max")))) data.secondaryMax = *v;
    } else if (name == "valAx") {
      // A scatter chart's horizontal value axis is its category axis.
      if (position == "b" || position == "t") {
        if (!title.empty()) data.categoryAxisTitle = title;
      } else if (!title.empty()) {
        data.valueAxisTitle = title;
      }
      // Each primary valAx, including a scatter chart's horizontal one, overwrites these settings
      // in document order, so the last such axis wins.
      data.showValueAxis = !deleted;
      data.gridlines = static_cast<bool>(child(axis, "majorGridlines"));
      const auto fmt = attrText(child(axis, "numFmt"), "formatCode");
      const auto linked = attrText(child(axis, "numFmt"), "sourceLinked");
      // An axis format linked to the source gives way to a format already taken from the data
      // cache; otherwise the axis format wins.
      if (!fmt.empty() && !(linked == "1" && data.valueFormat != "General")) data.valueFormat = std::string(fmt);
      if (auto v = parseDecimal(valAttr(child(scaling, "min")))) data.minValue = *v;
      if (auto v = parseDecimal(valAttr(child(scaling, "max")))) data.maxValue = *v;
    } else if ((name == "catAx" || name == "dateAx") && isPrimary(id)) {
      data.showCategoryAxis = !deleted;
      if (!deleted) data.categoryAxisTitle = title;
    }
  }
  // For example, with a bar group on axes 1 and 2 and a line group on axes 1 and 3, axis 3 is
  // secondary and only the line series are marked.
  if (!secondaryId.empty()) {
    std::size_t marked = 0;
    for (std::size_t i = 0; i < data.series.size(); ++i) {
      const auto& axes = groupAxes[groupOfSeries[i]];
      data.series[i].secondary = std::find(axes.begin(), axes.end(), secondaryId) != axes.end();
      marked += data.series[i].secondary;
    }
    // Every series on the "secondary" axis: that axis is the only one.
    if (marked == data.series.size())
      for (auto& series : data.series) series.secondary = false;
  }
  // Series without a colour of their own take the theme's accents in turn.
  auto accent = [&](std::size_t i) -> std::string {
    static const char* kDefaults[] = {"#4472C4", "#ED7D31", "#A5A5A5", "#FFC000", "#5B9BD5", "#70AD47"};
    const std::string name = "accent" + std::to_string(i % 6 + 1);
    if (context.themeMap) {
      if (auto it = context.themeMap->find(name); it != context.themeMap->end()) {
        if (auto hex = hexColor(it->second)) return *hex;
      }
    }
    return kDefaults[i % 6];
  };
  for (std::size_t i = 0; i < data.series.size(); ++i) {
    auto& s = data.series[i];
    // Series colours go by series index. Pie and doughnut points instead go by point index, so
    // each slice differs.
    if (s.color.empty()) s.color = accent(i);
    if (s.kind == "pie" || s.kind == "doughnut") {
      // Point colours are extended to the value count, so every slice has a colour.
      s.pointColors.resize(std::max(s.pointColors.size(), s.vals.size()));
      for (std::size_t k = 0; k < s.pointColors.size(); ++k)
        if (s.pointColors[k].empty()) s.pointColors[k] = accent(k);
    }
  }
  std::size_t longest = 0;
  for (const auto& s : data.series) longest = std::max(longest, s.vals.size());
  // Missing category labels become 1-based numbers: with no cats and a longest series of 3, they
  // are "1", "2" and "3". Scatter charts get them too.
  if (data.cats.size() < longest) {
    for (std::size_t i = data.cats.size(); i < longest; ++i) data.cats.push_back(std::to_string(i + 1));
  }
  return data;
}

// Non-finite values give an empty string.
std::string formatChartNumber(double value, std::string_view code) {
  if (!std::isfinite(value)) return {};
  // The first section applies to every number; a negative one shows its sign.
  if (auto semi = code.find(';'); semi != std::string_view::npos) {
    if (value < 0 && semi + 1 < code.size()) {
      std::string negative = formatChartNumber(-value, code.substr(semi + 1));
      const auto second = code.substr(semi + 1);
      return second.find('-') == std::string_view::npos && second.find('(') == std::string_view::npos
                 ? "-" + negative
                 : negative;
    }
    // Zero and positive values use the first section, as does a negative value when the code ends
    // in ';'; that value's sign is added at the end.
    code = code.substr(0, semi);
  }
  // The section splits into a literal prefix, one digit pattern and a literal suffix. Once text
  // follows the pattern, everything after it goes to the suffix; "$#,##0.00" gives prefix "$" and
  // pattern "#,##0.00".
  std::string prefix, suffix, pattern;
  bool inPattern = false, afterPattern = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const auto end = code.find('"', i + 1);
      const auto lit = code.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
      (inPattern || afterPattern ? suffix : prefix) += lit;
      if (inPattern) afterPattern = true, inPattern = false;
      i = end == std::string_view::npos ? code.size() : end;
    } else if (c == '\\' && i + 1 < code.size()) {
      (inPattern || afterPattern ? suffix : prefix) += code[++i];
      if (inPattern) afterPattern = true, inPattern = false;
    } else if (c == '[') {
      // Only a [$...] block contributes text, namely the symbol before any '-'; other bracketed
      // parts are dropped.
      const auto end = code.find(']', i);
      const auto inner = code.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1);
      if (inner.starts_with('$')) {
        const auto dash = inner.find('-');
        (inPattern || afterPattern ? suffix : prefix) += inner.substr(1, dash == std::string_view::npos ? std::string_view::npos : dash - 1);
      }
      i = end == std::string_view::npos ? code.size() : end;
    } else if (c == '_' || c == '*') {
      // The character after '_' or '*' is consumed and nothing is output.
      ++i;  // padding: leaves no character
    } else if (!afterPattern && (c == '0' || c == '#' || c == '?' || c == ',' || c == '.' || c == '%' || c == 'E' || c == 'e' || c == '+' || c == '-') &&
               (inPattern || c == '0' || c == '#' || c == '?' || c == '.')) {
      pattern += c;
      inPattern = true;
    } else {
      if (inPattern) afterPattern = true, inPattern = false;
      (afterPattern ? suffix : prefix) += c;
    }
  }
  // Percent signs outside the digits still scale.
  const bool percent = pattern.find('%') != std::string::npos || suffix.find('%') != std::string::npos;
  std::erase(pattern, '%');
  // A '%' is moved to the front of the suffix. For example, 0.256 with "0.0%" gives pattern "0.0",
  // v 25.6 and "25.6%".
  if (percent && suffix.find('%') == std::string::npos) suffix.insert(suffix.begin(), '%');
  double v = percent ? value * 100 : value;

  char buffer[64];
  std::string digits;
  // With no digit pattern, the value prints with 15 significant digits and trailing fraction zeros
  // trimmed; General returns just those digits, without literals.
  if (pattern.empty() || code == "General" || code.empty()) {
    // Fifteen significant digits hide binary fractions ("8.200000000000001" is 8.2).
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    digits = buffer;
    if (digits.find('e') == std::string::npos && digits.find('.') != std::string::npos) {
      while (digits.back() == '0') digits.pop_back();
      if (digits.back() == '.') digits.pop_back();
    }
    if (code == "General" || code.empty()) return digits;
    return prefix + digits + suffix;
  }
  const auto dot = pattern.find('.');
  int decimals = 0;
  if (dot != std::string::npos) {
    for (std::size_t i = dot + 1; i < pattern.size(); ++i)
      if (pattern[i] == '0' || pattern[i] == '#' || pattern[i] == '?') ++decimals;
  }
  // Trailing commas divide by a thousand each.
  std::string integerPart = pattern.substr(0, dot);
  while (!integerPart.empty() && integerPart.back() == ',') v /= 1000, integerPart.pop_back();
  const bool grouping = integerPart.find(',') != std::string::npos;
  // The magnitude is printed here; the sign is added back at the end.
  std::snprintf(buffer, sizeof buffer, "%.*f", std::min(decimals, 15), std::fabs(v));
  digits = buffer;
  // Optional decimals (#) drop their trailing zeros.
  if (dot != std::string::npos) {
    int optional = 0;
    // Only trailing '#' decimals drop their zeros: "0.0#" with 2.5 prints "2.50", which becomes
    // "2.5".
    for (std::size_t i = pattern.size(); i-- > dot + 1;) {
      if (pattern[i] == '#') ++optional;
      else break;
    }
    while (optional-- > 0 && digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  if (grouping) {
    const auto point = digits.find('.');
    std::string whole = digits.substr(0, point), rest = point == std::string::npos ? "" : digits.substr(point);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      // Commas go before each group of three digits counted from the right, so "1234567" becomes
      // "1,234,567".
      if (i && (whole.size() - i) % 3 == 0) grouped += ',';
      grouped += whole[i];
    }
    digits = grouped + rest;
  }
  // A pattern without a '0' before the point drops the leading zero: 0.5 with "#.00" gives ".50".
  if (integerPart.find('0') == std::string::npos && digits.starts_with("0.")) digits.erase(0, 1);
  // A value that rounds to all zeros gets no sign: -0.001 with "0.0" gives "0.0". For other
  // negatives the sign goes before the prefix, as in "-$5".
  const bool negative = v < 0 && digits.find_first_not_of("0.,") != std::string::npos;
  return (negative ? "-" : "") + prefix + digits + suffix;
}

}  // namespace orvane::slides
