#include "slides/graphic_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "slides/slide_text.h"
#include "text/text_codec.h"

namespace orvane::slides {
namespace {

constexpr std::string_view kDrawingMlNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/main";

ShapeRecord frameRecord(const Frame& frame, int fontSize) {
  ShapeRecord shape;
  shape.x = frame.x;
  shape.y = frame.y;
  shape.cx = frame.cx;
  shape.cy = frame.cy;
  shape.fontSize = fontSize;
  return shape;
}

std::optional<std::string> cellAlign(std::string_view algn) {
  if (algn == "ctr") return "center";
  if (algn == "r") return "right";
  if (algn == "l") return "left";
  return std::nullopt;
}

TableData readTable(DeckContext& context, const Element& tbl, const RelsById& rels,
                    const WalkTarget& target) {
  TableData table;
  for (const Element& col : findByLocalName(tbl, "gridCol"))
    table.colW.push_back(numAttr(col, "w"));
  for (const Element& tr : outermostByLocalName(tbl, "tr")) {
    table.rowHs.push_back(numAttr(tr, "h"));
    auto& texts = table.rows.emplace_back();
    auto& styles = table.cells.emplace_back();
    for (const Element& tc : outermostByLocalName(tr, "tc")) {
      std::string text;
      CellStyle style;
      if (const auto body = firstByLocalName(tc, "txBody")) {
        const auto paragraphs = outermostByLocalName(*body, "p");
        for (size_t i = 0; i < paragraphs.size(); ++i) {
          if (i) text += '\n';
          for (const Element& t : outermostByLocalName(paragraphs[i], "t")) text += t.textContent();
        }
        if (!paragraphs.empty()) {
          const Element& first = paragraphs.front();
          style.align = cellAlign(attrText(firstByLocalName(first, "pPr"), "algn"));
          const auto rPr = firstByLocalName(first, "rPr");
          if (auto sz = parseDecimal(attrText(rPr, "sz"))) style.sz = *sz;
          style.color = resolveColor(context, firstByLocalName(rPr, "solidFill"));
        }
      }
      target.addTextsIn(tc);
      if (const auto tcPr = firstByLocalName(tc, "tcPr")) {
        auto fill = resolveFill(context, tcPr, rels);
        style.fill = std::move(fill.fill);
        style.img = std::move(fill.img);
      }
      texts.push_back(std::move(text));
      styles.push_back(std::move(style));
    }
  }
  return table;
}

// Points of a `cat` or `val` element, ranked by their idx (document order among equals),
// each the text of its first `v`.
std::vector<std::string> pointTexts(const Element& container) {
  std::vector<std::pair<double, std::string>> points;
  for (const Element& pt : outermostByLocalName(container, "pt")) {
    const auto v = firstByLocalName(pt, "v");
    points.emplace_back(parseDecimal(attrText(pt, "idx")).value_or(0),
                        v ? v->textContent() : std::string());
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  out.reserve(points.size());
  for (auto& p : points) out.push_back(std::move(p.second));
  return out;
}

std::string joinedTexts(const Element& scope) {
  std::string out;
  for (const Element& t : outermostByLocalName(scope, "t")) out += t.textContent();
  return out;
}

std::string numberText(double value) {
  return std::isfinite(value) ? text::shortestNumberText(value) : std::string();
}

}  // namespace

void extractGraphicFrame(DeckContext& context, const Element& element,
                         const GroupTransform& transform, const RelsById& rels,
                         const PlaceholderGeoMap& placeholders, const WalkTarget& target) {
  const auto ph = firstByLocalName(element, "ph");
  if (target.skipPlaceholders && ph) return;
  std::optional<Frame> frame;
  if (const auto xfrm = firstByLocalName(element, "xfrm")) {
    frame = frameOf(xfrm, transform);
  } else if (ph) {
    frame = lookupPlaceholderGeo(&placeholders, placeholderKey(*ph));
  }
  if (!frame) return;

  if (const auto tbl = firstByLocalName(element, "tbl")) {
    ShapeRecord shape = frameRecord(*frame, 1400);
    shape.table = readTable(context, *tbl, rels, target);
    if (target.shapes) target.shapes->push_back(std::move(shape));
    return;
  }
  if (!target.shapes) return;  // charts and diagrams hold no editable text

  const auto chartId = attrText(firstByLocalName(element, "chart"), "r:id");
  if (auto rel = rels.find(std::string(chartId)); !chartId.empty() && rel != rels.end()) {
    if (auto text = readPart(*context.zip, rel->second)) {
      if (auto summary = summarizeChart(*text)) {
        ShapeRecord shape = frameRecord(*frame, 1200);
        shape.table = chartToTable(*summary);
        target.shapes->push_back(std::move(shape));
        return;
      }
    }
  }
  const auto dataId = attrText(firstByLocalName(element, "relIds"), "r:dm");
  if (auto rel = rels.find(std::string(dataId)); !dataId.empty() && rel != rels.end()) {
    if (auto text = readPart(*context.zip, rel->second)) {
      auto lines = diagramTexts(*text);
      if (!lines.empty()) {
        ShapeRecord shape = frameRecord(*frame, 1200);
        shape.lines = std::move(lines);
        target.shapes->push_back(std::move(shape));
        return;
      }
    }
  }
  ShapeRecord box = frameRecord(*frame, 1400);
  box.color = "#8a6d1a";
  box.align = "center";
  box.placeholder = std::string(kUnsupportedObjectCaption);
  target.shapes->push_back(std::move(box));
}

std::optional<ChartSummary> summarizeChart(std::string_view chartXml) {
  const auto doc = xml::Document::parse(chartXml);
  if (doc.hasParserError()) return std::nullopt;
  const Element root = documentNode(doc);
  ChartSummary summary;
  if (const auto title = firstByLocalName(root, "title")) {
    summary.title = trimWhiteSpace(joinedTexts(*title));
    if (summary.title.empty()) {
      const auto v = firstByLocalName(title, "v");
      summary.title = trimWhiteSpace(v ? v->textContent() : std::string());
    }
  }
  if (const auto cat = firstByLocalName(root, "cat")) summary.cats = pointTexts(*cat);
  size_t longest = 0;
  for (const Element& ser : outermostByLocalName(root, "ser")) {
    ChartSeries series;
    if (const auto tx = firstByLocalName(ser, "tx")) {
      const auto v = firstByLocalName(tx, "v");
      std::string name = v ? v->textContent() : std::string();
      if (name.empty()) name = joinedTexts(*tx);
      series.name = trimWhiteSpace(name);
    }
    if (const auto val = firstByLocalName(ser, "val")) {
      for (const std::string& text : pointTexts(*val)) {
        series.vals.push_back(
            parseDecimal(text).value_or(std::numeric_limits<double>::quiet_NaN()));
      }
    }
    if (series.vals.empty()) continue;
    longest = std::max(longest, series.vals.size());
    summary.series.push_back(std::move(series));
  }
  if (summary.series.empty()) return std::nullopt;
  if (summary.cats.empty()) {
    for (size_t i = 1; i <= longest; ++i) summary.cats.push_back(std::to_string(i));
  }
  return summary;
}

TableData chartToTable(const ChartSummary& summary) {
  TableData table;
  const size_t columns = 1 + summary.series.size();
  table.colW.assign(columns, 100);
  auto addRow = [&](std::vector<std::string> texts, const CellStyle& first, const CellStyle& rest) {
    std::vector<CellStyle> styles(columns, rest);
    styles[0] = first;
    table.rows.push_back(std::move(texts));
    table.cells.push_back(std::move(styles));
  };
  if (!summary.title.empty()) {
    std::vector<std::string> texts(columns);
    texts[0] = summary.title;
    CellStyle first{"#E8EEFF", std::nullopt, 1100, "left", std::nullopt};
    CellStyle rest = first;
    rest.align = "center";
    addRow(std::move(texts), first, rest);
  }
  std::vector<std::string> header{"类别"};
  for (size_t i = 0; i < summary.series.size(); ++i) {
    const auto& name = summary.series[i].name;
    header.push_back(name.empty() ? "系列" + std::to_string(i + 1) : name);
  }
  const CellStyle headerStyle{"#2E5BF0", std::nullopt, 1000, "center", "#FFFFFF"};
  addRow(std::move(header), headerStyle, headerStyle);

  size_t rows = summary.cats.size();
  for (const auto& s : summary.series) rows = std::max(rows, s.vals.size());
  const CellStyle labelStyle{std::nullopt, std::nullopt, std::nullopt, "left", std::nullopt};
  const CellStyle valueStyle{std::nullopt, std::nullopt, std::nullopt, "center", std::nullopt};
  for (size_t k = 0; k < rows; ++k) {
    std::vector<std::string> texts{k < summary.cats.size() ? summary.cats[k]
                                                           : std::to_string(k + 1)};
    for (const auto& s : summary.series) {
      texts.push_back(k < s.vals.size() ? numberText(s.vals[k]) : std::string());
    }
    addRow(std::move(texts), labelStyle, valueStyle);
  }
  return table;
}

std::vector<std::string> diagramTexts(std::string_view dataXml) {
  std::vector<std::string> out;
  const auto doc = xml::Document::parse(dataXml);
  if (doc.hasParserError()) return out;
  // One pass in document order with the namespace declarations in scope kept on a stack,
  // so that finding each element's namespace costs nothing however deep the tree is. A
  // DrawingML `t` is taken whole; nothing inside it is looked at again.
  std::vector<std::pair<std::string_view, std::string_view>> bindings;  // prefix → URI
  std::vector<size_t> marks;
  auto uriOf = [&](std::string_view prefix) -> std::string_view {
    for (auto b = bindings.rbegin(); b != bindings.rend(); ++b) {
      if (b->first == prefix) return b->second;
    }
    return {};
  };
  const pugi::xml_node root = documentNode(doc).node();
  pugi::xml_node n = root.first_child();
  while (n) {
    bool descend = false;
    if (n.type() == pugi::node_element) {
      const size_t mark = bindings.size();
      for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        if (name == "xmlns") bindings.emplace_back("", a.value());
        if (name.starts_with("xmlns:")) bindings.emplace_back(name.substr(6), a.value());
      }
      const Element element(n);
      const std::string_view qname = element.qualifiedName();
      const auto colon = qname.find(':');
      const std::string_view prefix = colon == std::string_view::npos ? "" : qname.substr(0, colon);
      if (element.localName() == "t" && uriOf(prefix) == kDrawingMlNamespace) {
        std::string text = collapseWhiteSpace(element.textContent());
        if (!text.empty() && (out.empty() || out.back() != text)) out.push_back(std::move(text));
      } else if (n.first_child()) {
        descend = true;
      }
      if (descend) {
        marks.push_back(mark);
      } else {
        bindings.resize(mark);
      }
    }
    if (descend) {
      n = n.first_child();
      continue;
    }
    while (n != root && !n.next_sibling()) {
      n = n.parent();
      if (n != root) {
        bindings.resize(marks.back());
        marks.pop_back();
      }
    }
    n = n == root ? pugi::xml_node() : n.next_sibling();
  }
  return out;
}

}  // namespace orvane::slides
