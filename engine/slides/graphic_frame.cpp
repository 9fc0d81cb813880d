/*
 * Turns one graphic frame of a slide's shape tree into at most one shape record. In order of
 * preference, it yields a table read cell by cell, a chart, a chart flattened into a table, a
 * diagram's stored drawing (which may add several shapes), the diagram's texts as lines, or a
 * captioned box when none of these can be had. readTable gathers what each cell sets itself, then
 * applyTableStyle fills in what the cells left to the table style, and only then does
 * layOutCellTexts lay out each cell's text, because the layout reads the colour and bold the style
 * merged in. When the target collects texts only, a table adds its cells' texts and every other
 * frame adds nothing.
 */
#include "slides/graphic_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "slides/chart_model.h"
#include "slides/slide_text.h"
#include "slides/table_style.h"
#include "slides/text_body.h"
#include "text/text_codec.h"

namespace orvane::slides {
namespace {

// diagramTexts compares each `t` element's resolved namespace with this URI, so `t` elements of
// other vocabularies in a diagram data part are not taken.
constexpr std::string_view kDrawingMlNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/main";

// Only position, size and font size are set here; each caller fills in the table, chart, lines or
// caption.
ShapeRecord frameRecord(const Frame& frame, int fontSize) {
  ShapeRecord shape;
  shape.x = frame.x;
  shape.y = frame.y;
  shape.cx = frame.cx;
  shape.cy = frame.cy;
  shape.fontSize = fontSize;
  return shape;
}

// Only the three codes named here map to a word; any other code, or an absent one, gives nothing.
std::optional<std::string> cellAlign(std::string_view algn) {
  if (algn == "ctr") return "center";
  if (algn == "r") return "right";
  if (algn == "l") return "left";
  return std::nullopt;
}

// Merges, borders, the text anchor and bold of a cell as the cell itself sets them.
void readCellDesign(DeckContext& context, const Element& tc, const std::optional<Element>& tcPr,
                    CellStyle& style) {
  // Seeding every side with "?" lets applyTableStyle tell a side the cell never named (it takes
  // the style's whole line) from one named without a colour ("none").
  for (LineStyle* border : {&style.borderL, &style.borderR, &style.borderT, &style.borderB})
    border->color = "?";  // not set by the cell: the style's border
  // numAttr's fallback 1 covers an absent span, and the clamp keeps a zero, negative or huge span
  // between 1 and 1000 columns or rows.
  auto count = [&](std::string_view name) {
    return static_cast<int>(std::clamp(numAttr(tc, name, 1), 1.0, 1000.0));
  };
  style.gridSpan = count("gridSpan");
  style.rowSpan = count("rowSpan");
  const auto flag = [&](std::string_view name) {
    const auto v = attrText(tc, name);
    return v == "1" || v == "true";
  };
  // A cell that continues a merge from the left or from above is covered, and layOutCellTexts
  // gives it no text block.
  style.covered = flag("hMerge") || flag("vMerge");
  // The first rPr anywhere in the cell decides bold, so the first run's setting stands for the
  // whole cell.
  const auto b = attrText(firstByLocalName(tc, "rPr"), "b");
  style.bold = b == "1" || b == "true";
  // Without tcPr only spans, merges and bold are known, and all four borders stay "?".
  if (!tcPr) return;
  const auto anchor = attrText(tcPr, "anchor");
  // Any other anchor value leaves the anchor empty, and layOutCellTexts then keeps its top
  // default.
  if (anchor == "ctr" || anchor == "b" || anchor == "t") style.anchor = std::string(anchor);
  const std::pair<LineStyle*, std::string_view> borders[] = {{&style.borderL, "lnL"},
                                                             {&style.borderR, "lnR"},
                                                             {&style.borderT, "lnT"},
                                                             {&style.borderB, "lnB"}};
  for (auto [border, name] : borders) {
    // Only the first child with the side's name counts; the break skips any later duplicate.
    for (const Element& child : tcPr->children()) {
      if (child.localName() != name) continue;
      LineStyle line;
      // A colour that resolveLine does not replace stays "none", and applyTableStyle then takes
      // the style's colour for this side while keeping this line's width.
      line.color = "none";  // present but without a colour of its own: keeps the style's
      line = resolveLine(context, child, line);
      *border = line;
      break;
    }
  }
}

// The table style beneath what each cell sets itself: fills, text colour, bold, borders.
void applyTableStyle(DeckContext& context, const Element& tbl, TableData& table) {
  // Marks the table as having looks resolved against its style.
  table.designed = true;
  const TableStyle style(context, tbl);
  const std::size_t rows = table.rows.size();
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t cols = table.cells[r].size();
    for (std::size_t c = 0; c < cols; ++c) {
      CellStyle& cell = table.cells[r][c];
      // The style is given the larger of this row's cell count and the grid's column count, so it
      // sees the table's full width even for a short row.
      const CellLook look = style.cell(r, c, rows, std::max(cols, table.colW.size()));
      // The style's fill goes in only when the cell has no fill, no picture, and did not
      // explicitly decide on no fill.
      if (!cell.fill && !cell.img && look.fill && !cell.noFill) cell.fill = look.fill->color;
      if (!cell.color && look.textColor) cell.color = look.textColor;
      // Bold only adds up: the style never turns off a cell's own bold.
      cell.bold = cell.bold || look.bold;
      const std::pair<LineStyle*, const LineStyle*> sides[] = {{&cell.borderL, &look.left},
                                                               {&cell.borderR, &look.right},
                                                               {&cell.borderT, &look.top},
                                                               {&cell.borderB, &look.bottom}};
      for (auto [own, styled] : sides) {
        // The style's line replaces the side, but when the style line has a colour the width the
        // cell gave is kept.
        if (own->color == "none") {  // a border element without a fill: the style's colour
          LineStyle merged = *styled;
          if (!merged.color.empty()) merged.width = own->width;
          *own = merged;
        } else if (own->color == "?") {
          *own = *styled;
        }
      }
    }
  }
}

// Each cell's text laid out as a shape's is, in the width its columns have in a frame
// `frameWidth` EMU wide. The table style's text colour and bold lie beneath the runs' own
// (`ownColor`/`ownBold`: the cell's first run set them itself, and they are not the style's).
void layOutCellTexts(DeckContext& context, const std::vector<std::vector<Element>>& cells,
                     const std::vector<std::vector<std::pair<bool, bool>>>& own,
                     double frameWidth, TableData& table) {
  // Only finite, positive grid widths count. A sum of 0 makes every column an equal share of the
  // frame.
  double sum = 0;
  for (double w : table.colW)
    if (std::isfinite(w) && w > 0) sum += w;
  // The column count is the widest of the grid and every row, so cells beyond the grid still
  // count.
  std::size_t cols = table.colW.size();
  for (const auto& row : cells) cols = std::max(cols, row.size());
  // Without columns or a finite, positive frame width, no cell gets a text block.
  if (cols == 0 || !std::isfinite(frameWidth) || frameWidth <= 0) return;
  // Example: a grid of 2000 and 6000 in a 4000-wide frame gives widths 1000 and 3000. When the sum
  // is positive, a column past the grid, or one with a bad width, gets 0.
  auto columnWidth = [&](std::size_t c) {
    if (sum <= 0) return frameWidth / static_cast<double>(cols);
    const double w = c < table.colW.size() ? table.colW[c] : 0;
    return std::isfinite(w) && w > 0 ? frameWidth * w / sum : 0.0;
  };
  for (std::size_t r = 0; r < cells.size(); ++r) {
    for (std::size_t c = 0; c < cells[r].size(); ++c) {
      CellStyle& style = table.cells[r][c];
      const auto body = firstByLocalName(cells[r][c], "txBody");
      // Covered cells and cells without a txBody keep no text block.
      if (style.covered || !body) continue;
      double width = 0;
      // A spanned cell's width is the sum of its columns, stopping at the last column. For
      // example, gridSpan 2 at the last of four columns takes just that column.
      for (std::size_t k = c; k < cols && k < c + static_cast<std::size_t>(style.gridSpan); ++k)
        width += columnWidth(k);
      CellText cell;
      // The style's colour and bold apply only where the first run did not set them; `own` was
      // captured before applyTableStyle merged the style into style.color and style.bold.
      if (!own[r][c].first && style.color) cell.look.color = style.color;
      if (!own[r][c].second && style.bold) cell.look.bold = true;
      const auto tcPr = firstByLocalName(cells[r][c], "tcPr");
      // Margins are in EMU. A missing, unparsable, non-finite or negative value falls back to
      // 91440 (0.1 inch) left and right, or 45720 top and bottom.
      auto margin = [&](std::string_view name, double fallback) {
        const auto v = parseDecimal(attrText(tcPr, name));
        return v && std::isfinite(*v) && *v >= 0 ? *v : fallback;
      };
      cell.body.leftInset = margin("marL", 91440);
      cell.body.rightInset = margin("marR", 91440);
      cell.body.topInset = margin("marT", 45720);
      cell.body.bottomInset = margin("marB", 45720);
      cell.body.anchor = "t";  // placed in its row when the rows' heights are known
      cell.body.autofit = "none";
      cell.body.vertical = "horz";
      double height = 0;
      if (const auto vert = attrText(tcPr, "vert"); !vert.empty() && vert != "horz") {
        // Turned text runs along the cell's height as stored, and the cell's anchor
        // places its lines across the width: the rows do not grow for it.
        cell.body.vertical = std::string(vert);
        if (!style.anchor.empty()) cell.body.anchor = style.anchor;
        // Sums the finite, positive heights of the rows the cell spans, in points (12700 EMU
        // each). For example, two rows of 381000 EMU give 60.
        for (std::size_t k = r; k < table.rowHs.size() && k < r + static_cast<std::size_t>(style.rowSpan); ++k)
          if (std::isfinite(table.rowHs[k]) && table.rowHs[k] > 0) height += table.rowHs[k] / 12700;
        if (!(height > 0)) height = 1e4;  // no stored height: lines are not broken
      }
      // The width goes in as points too, and the block is shared as a const pointer.
      style.text = std::make_shared<const TextBlock>(
          readTextBody(context, cells[r][c], *body, std::nullopt, width / 12700, height, &cell));
    }
  }
}

// Rows and cells come from outermost tr and tc only, so a nested table adds no rows. Grid widths
// come from every gridCol, and each row's h is stored as it stands.
TableData readTable(DeckContext& context, const Element& tbl, const RelsById& rels,
                    const WalkTarget& target, double frameWidth) {
  TableData table;
  std::vector<std::vector<Element>> cells;
  std::vector<std::vector<std::pair<bool, bool>>> own;  // colour, bold set by the cell's run
  for (const Element& col : findByLocalName(tbl, "gridCol"))
    table.colW.push_back(numAttr(col, "w"));
  for (const Element& tr : outermostByLocalName(tbl, "tr")) {
    table.rowHs.push_back(numAttr(tr, "h"));
    auto& texts = table.rows.emplace_back();
    auto& styles = table.cells.emplace_back();
    cells.emplace_back();
    own.emplace_back();
    for (const Element& tc : outermostByLocalName(tr, "tc")) {
      std::string text;
      CellStyle style;
      if (const auto body = firstByLocalName(tc, "txBody")) {
        // The cell's plain text joins its paragraphs with newlines, each paragraph made of its
        // outermost `t` texts. Alignment, size and colour come from the first paragraph only.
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
      // Registers the cell's editable texts in the same row and cell order that the text-only path
      // of extractGraphicFrame walks.
      target.addTextsIn(tc);
      if (const auto tcPr = firstByLocalName(tc, "tcPr")) {
        auto fill = resolveFill(context, tcPr, rels);
        // noFill holds only when the fill was decided yet yielded neither colour nor picture, so
        // applyTableStyle does not lay the style's fill under an explicit no-fill.
        style.noFill = fill.decided && !fill.fill && !fill.img;
        style.fill = std::move(fill.fill);
        style.img = std::move(fill.img);
        readCellDesign(context, tc, *tcPr, style);
      } else {
        readCellDesign(context, tc, std::nullopt, style);
      }
      // Recorded before applyTableStyle merges the style in, so layOutCellTexts can tell the run's
      // own colour and bold from the style's.
      own.back().emplace_back(style.color.has_value(), style.bold);
      cells.back().push_back(tc);
      texts.push_back(std::move(text));
      styles.push_back(std::move(style));
    }
  }
  applyTableStyle(context, tbl, table);
  layOutCellTexts(context, cells, own, frameWidth, table);
  return table;
}

// Points of a `cat` or `val` element, ranked by their idx (document order among equals),
// each the text of its first `v`.
std::vector<std::string> pointTexts(const Element& container) {
  // A missing or unparsable idx counts as 0, and a point without `v` gives an empty string. Gaps
  // in idx are not filled: idx 0, 2, 5 give three texts.
  std::vector<std::pair<double, std::string>> points;
  for (const Element& pt : outermostByLocalName(container, "pt")) {
    const auto v = firstByLocalName(pt, "v");
    points.emplace_back(parseDecimal(attrText(pt, "idx")).value_or(0),
                        v ? v->textContent() : std::string());
  }
  // With idx 2, 0, 1 in document order, the texts come out ranked 0, 1, 2; the stable sort keeps
  // equal idx values in document order.
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  out.reserve(points.size());
  for (auto& p : points) out.push_back(std::move(p.second));
  return out;
}

std::string joinedTexts(const Element& scope) {
  std::string out;
  // Texts are joined with no separator between them.
  for (const Element& t : outermostByLocalName(scope, "t")) out += t.textContent();
  return out;
}

std::string numberText(double value) {
  // A non-finite value, such as the NaN of a missing point, gives an empty cell.
  return std::isfinite(value) ? text::shortestNumberText(value) : std::string();
}

// The drawing a diagram's package stores beside its data (named by the data part's
// dataModelExt through the slide's relationships): its shapes, placed in the frame.
bool drawStoredDiagram(DeckContext& context, const std::string& dataXml, const RelsById& rels,
                       const Frame& frame, const GroupTransform& transform,
                       std::vector<ShapeRecord>& shapes) {
  const auto data = xml::Document::parse(dataXml);
  const auto relId = attrText(firstByLocalName(documentNode(data), "dataModelExt"), "relId");
  const auto rel = rels.find(std::string(relId));
  // Each missing link returns false (no relId, an unknown relationship, an unreadable part, a
  // parser error or no spTree), letting the caller fall back to the diagram's texts.
  if (relId.empty() || rel == rels.end()) return false;
  const auto text = readPart(*context.zip, rel->second);
  if (!text) return false;
  const auto drawing = xml::Document::parse(*text);
  if (drawing.hasParserError()) return false;
  const auto tree = firstByLocalName(documentNode(drawing), "spTree");
  if (!tree) return false;
  const std::size_t before = shapes.size();
  // The drawing's shapes stand in the frame, turned with it when a group turns it.
  GroupTransform inFrame = transform;
  // The walk's offset moves to the frame's top-left and its centre point to the frame's middle;
  // the rest of the group transform is kept.
  inFrame.dx = frame.x, inFrame.dy = frame.y;
  inFrame.ox = frame.x + frame.cx / 2, inFrame.oy = frame.y + frame.cy / 2;
  const PlaceholderGeoMap none;
  // Shapes alone are collected; the target's other collectors are null.
  WalkTarget target{&shapes, nullptr, nullptr, false};
  // References inside the drawing resolve through the drawing part's own relationships, not the
  // slide's.
  walkShapeTree(context, *tree, inFrame, readRels(*context.zip, rel->second).byId, none, target);
  // True only if the walk added at least one shape.
  return shapes.size() > before;
}

}  // namespace

void extractGraphicFrame(DeckContext& context, const Element& element,
                         const GroupTransform& transform, const RelsById& rels,
                         const PlaceholderGeoMap& placeholders, const WalkTarget& target) {
  const auto ph = firstByLocalName(element, "ph");
  // A placeholder frame is dropped entirely when the target skips placeholders.
  if (target.skipPlaceholders && ph) return;
  std::optional<Frame> frame;
  // Position comes from the frame's own xfrm, otherwise from the geometry its placeholder
  // inherits. With neither, nothing is added.
  if (const auto xfrm = firstByLocalName(element, "xfrm")) {
    frame = frameOf(xfrm, transform);
  } else if (ph) {
    frame = lookupPlaceholderGeo(&placeholders, placeholderKey(*ph));
  }
  if (!frame) return;

  if (const auto tbl = firstByLocalName(element, "tbl")) {
    if (!target.shapes) {  // the cells' texts alone, in the order readTable takes them
      for (const Element& tr : outermostByLocalName(*tbl, "tr"))
        for (const Element& tc : outermostByLocalName(tr, "tc")) target.addTextsIn(tc);
      return;
    }
    ShapeRecord shape = frameRecord(*frame, 1400);
    // The frame width goes in as EMU; layOutCellTexts divides it among the columns.
    shape.table = readTable(context, *tbl, rels, target, frame->cx);
    if (target.shapes) target.shapes->push_back(std::move(shape));
    return;
  }
  if (!target.shapes) return;  // charts and diagrams hold no editable text

  // A chart is tried first in full through readChart, then as a summary table. Any failure falls
  // through to the diagram path and finally to the box.
  const auto chartId = attrText(firstByLocalName(element, "chart"), "r:id");
  if (auto rel = rels.find(std::string(chartId)); !chartId.empty() && rel != rels.end()) {
    if (auto text = readPart(*context.zip, rel->second)) {
      if (auto chart = readChart(context, *text)) {
        ShapeRecord shape = frameRecord(*frame, 1200);
        shape.chart = std::move(*chart);
        target.shapes->push_back(std::move(shape));
        return;
      }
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
      // A stored drawing wins; otherwise the data part's texts become the shape's lines, and with
      // no texts the box follows.
      if (drawStoredDiagram(context, *text, rels, *frame, transform, *target.shapes)) return;
      auto lines = diagramTexts(*text);
      if (!lines.empty()) {
        ShapeRecord shape = frameRecord(*frame, 1200);
        shape.lines = std::move(lines);
        target.shapes->push_back(std::move(shape));
        return;
      }
    }
  }
  // Reached by any frame that is not a table and gave no chart, drawing or diagram text: a box
  // carrying the fixed caption.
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
    // The title's joined `t` texts come first; when they are blank, the text of its first `v` is
    // used.
    summary.title = trimWhiteSpace(joinedTexts(*title));
    if (summary.title.empty()) {
      const auto v = firstByLocalName(title, "v");
      summary.title = trimWhiteSpace(v ? v->textContent() : std::string());
    }
  }
  // Categories come from the first `cat` in the whole chart, so every series shares them.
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
      // A point that does not parse becomes NaN, which chartToTable shows as an empty cell.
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
  // With no categories, they are numbered from 1 up to the longest series. For example, series of
  // 3 and 5 values give "1" to "5".
  if (summary.cats.empty()) {
    for (size_t i = 1; i <= longest; ++i) summary.cats.push_back(std::to_string(i));
  }
  return summary;
}

TableData chartToTable(const ChartSummary& summary) {
  TableData table;
  // One label column plus one column per series, all given width 100 so they share the frame
  // equally.
  const size_t columns = 1 + summary.series.size();
  table.colW.assign(columns, 100);
  auto addRow = [&](std::vector<std::string> texts, const CellStyle& first, const CellStyle& rest) {
    std::vector<CellStyle> styles(columns, rest);
    styles[0] = first;
    table.rows.push_back(std::move(texts));
    table.cells.push_back(std::move(styles));
  };
  // The optional title row puts the title in the first cell and leaves the others empty. The first
  // cell is aligned left, the rest are centered, and the style is otherwise the same.
  if (!summary.title.empty()) {
    std::vector<std::string> texts(columns);
    texts[0] = summary.title;
    CellStyle first{"#E8EEFF", std::nullopt, 1100, "left", std::nullopt};
    CellStyle rest = first;
    rest.align = "center";
    addRow(std::move(texts), first, rest);
  }
  // The header starts with a fixed label, and an unnamed series gets a label numbered from 1.
  std::vector<std::string> header{"类别"};
  for (size_t i = 0; i < summary.series.size(); ++i) {
    const auto& name = summary.series[i].name;
    header.push_back(name.empty() ? "系列" + std::to_string(i + 1) : name);
  }
  const CellStyle headerStyle{"#2E5BF0", std::nullopt, 1000, "center", "#FFFFFF"};
  addRow(std::move(header), headerStyle, headerStyle);

  // Rows run to the longest of the categories and every series. For example, 3 categories and a
  // series of 4 values give 4 rows, the fourth labelled "4", and shorter series leave empty cells.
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
  // For each element entered, the size the binding stack had before its declarations, restored
  // when the walk climbs back out of it.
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
        // A default declaration binds the empty prefix, which is how an unprefixed name looks up
        // its namespace.
        if (name == "xmlns") bindings.emplace_back("", a.value());
        if (name.starts_with("xmlns:")) bindings.emplace_back(name.substr(6), a.value());
      }
      const Element element(n);
      const std::string_view qname = element.qualifiedName();
      const auto colon = qname.find(':');
      const std::string_view prefix = colon == std::string_view::npos ? "" : qname.substr(0, colon);
      // uriOf searches from the innermost binding outward, so an inner declaration shadows an
      // outer one for the same prefix.
      if (element.localName() == "t" && uriOf(prefix) == kDrawingMlNamespace) {
        std::string text = collapseWhiteSpace(element.textContent());
        // Blank texts and immediate repeats are skipped. For example, "A", "A", "B", "A" give A,
        // B, A.
        if (!text.empty() && (out.empty() || out.back() != text)) out.push_back(std::move(text));
      } else if (n.first_child()) {
        descend = true;
      }
      // An element the walk enters keeps its declarations until it is left; any other element
      // drops them at once.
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
    // Each step up to a parent other than the root closes that parent, restoring the stack to its
    // mark.
    while (n != root && !n.next_sibling()) {
      n = n.parent();
      if (n != root) {
        bindings.resize(marks.back());
        marks.pop_back();
      }
    }
    // Climbing back to the root ends the walk.
    n = n == root ? pugi::xml_node() : n.next_sibling();
  }
  return out;
}

}  // namespace orvane::slides
