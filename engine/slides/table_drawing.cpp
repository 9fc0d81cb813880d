/*
 * Draws a table shape in two passes. The first pass sizes columns from the stored widths and rows
 * from the stored heights, growing each row to fit the text of its cells. The second pass places
 * every cell from prefix sums of those sizes and writes its fill, text and borders into three
 * separate builders. These are appended as fills, then texts, then borders, so every border lies
 * above all text and fills. A cell's text is either already laid out in its style and drawn with
 * drawLaidOutText, or plain text fitted here with fitText.
 */
#include "slides/table_drawing.h"

#include <algorithm>
#include <cmath>

#include "slides/shape_drawing.h"
#include "slides/slide_renderer.h"
#include "slides/text_fit.h"
#include "slides/text_renderer.h"

namespace orvane::slides {
namespace {

// These insets apply only to the plain text fitted here, not to text that was laid out in advance.
constexpr double kInsetX = 7.2, kInsetY = 3.6;  // a cell's default margins, points
// Caps a cell's column span; spanWidth also stops at the last column.
constexpr std::size_t kMaxSpan = 1000;

// During the first pass, box.left holds the cell's column index instead of a coordinate; size is
// the font size in points.
struct Placed {
  svg::Box box;
  const CellStyle* style;
  std::string_view text;
  double size;
  FittedText fitted;
};

// Turned text never grows its row and is drawn over the whole cell box.
bool turned(const TextBlock& text) { return text.rotation != 0 || text.upright; }

}  // namespace

void drawDesignedTable(svg::SvgBuilder& out, const svg::Box& b, const ShapeRecord& shape,
                       std::string_view color, double size, const TextMeasurer* measurer) {
  // Requires shape.table to be set. The column count is the larger of the stored width count and
  // the longest row, so ragged rows still get columns.
  const TableData& t = *shape.table;
  const std::size_t rows = t.rows.size();
  std::size_t cols = t.colW.size();
  for (const auto& row : t.rows) cols = std::max(cols, row.size());
  if (rows == 0 || cols == 0) return;

  // With no positive finite widths, columns share the width equally. Otherwise the widths are
  // proportional: for example, colW {2, 1, 1} in a box 400 wide gives 200, 100 and 100, and any
  // invalid entry gets 0.
  std::vector<double> widths(cols, b.width / cols);
  double sum = 0;
  for (double w : t.colW)
    if (std::isfinite(w) && w > 0) sum += w;
  if (sum > 0) {
    for (std::size_t c = 0; c < cols; ++c) {
      const double w = c < t.colW.size() && std::isfinite(t.colW[c]) && t.colW[c] > 0 ? t.colW[c] : 0;
      widths[c] = b.width * w / sum;
    }
  }
  std::vector<double> heights(rows, b.height / rows);
  for (std::size_t r = 0; r < rows && r < t.rowHs.size(); ++r) {
    // Stored heights are in EMU, so 381000 becomes 30 pt; missing or invalid entries keep the
    // equal share.
    if (std::isfinite(t.rowHs[r]) && t.rowHs[r] > 0) heights[r] = t.rowHs[r] / svg::kEmuPerPoint;
  }
  auto spanWidth = [&](std::size_t c, std::size_t span) {
    double w = 0;
    for (std::size_t i = c; i < cols && i < c + span; ++i) w += widths[i];
    return w;
  };

  // Each cell's text broken to its width; rows grow to hold the text of their cells.
  std::vector<std::vector<Placed>> placed(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < t.rows[r].size() && c < cols; ++c) {
      const CellStyle* style = r < t.cells.size() && c < t.cells[r].size() ? &t.cells[r][c] : nullptr;
      // A cell covered by a merge produces nothing; the merging cell's box spans its area.
      if (style && style->covered) continue;
      const std::size_t span = style ? std::min<std::size_t>(std::max(style->gridSpan, 1), kMaxSpan) : 1;
      Placed p{{0, 0, spanWidth(c, span), 0}, style, t.rows[r][c], size, {}};
      // sz is in hundredths of a point, so 1800 gives 18 pt, clamped to 1 through 400.
      if (style && style->sz && std::isfinite(*style->sz) && *style->sz > 0) p.size = std::clamp(*style->sz / 100, 1.0, 400.0);
      const bool bold = shape.bold || (style && style->bold);
      if (style && style->text) {
        // Only cells that span a single row raise a row's height, since a merged cell's height is
        // spread over several rows.
        if (style->rowSpan <= 1 && !turned(*style->text)) heights[r] = std::max(heights[r], style->text->height);
      } else if (!isBlankText(p.text)) {
        // The width for line breaking is the span width minus both insets, but never below 6 pt.
        // The height of 1e9 leaves the number of lines unbounded.
        p.fitted = fitText(p.text, std::max(6.0, p.box.width - 2 * kInsetX), 1e9, p.size, bold, false, measurer);
        p.size = p.fitted.sizePt;
        // For example, 3 lines at size 10 need 30 × kLineHeightFactor + 7.2 points.
        const double need = p.fitted.lines.size() * p.size * kLineHeightFactor + 2 * kInsetY;
        if (!style || style->rowSpan <= 1) heights[r] = std::max(heights[r], need);
      }
      placed[r].push_back(p);
      // Remember the column for placing below.
      placed[r].back().box.left = static_cast<double>(c);
    }
  }
  std::vector<double> tops(rows + 1, b.top);
  // Prefix sums: the height of a span of k rows starting at row r is tops[r + k] - tops[r].
  for (std::size_t r = 0; r < rows; ++r) tops[r + 1] = tops[r] + heights[r];
  std::vector<double> lefts(cols + 1, b.left);
  for (std::size_t c = 0; c < cols; ++c) lefts[c + 1] = lefts[c] + widths[c];

  svg::SvgBuilder fills, texts, borders;
  for (std::size_t r = 0; r < rows; ++r) {
    for (Placed& p : placed[r]) {
      const auto c = static_cast<std::size_t>(p.box.left);
      // The row span is clamped to the rows that remain, so tops[r + rowSpan] stays in range.
      const std::size_t rowSpan = p.style ? std::min<std::size_t>(std::max(p.style->rowSpan, 1), rows - r) : 1;
      p.box = {lefts[c], tops[r], p.box.width, tops[r + rowSpan] - tops[r]};
      const CellStyle* s = p.style;
      if (s && s->fill && isHexColor(*s->fill)) fills.rect(p.box, *s->fill);
      // The image is written after the fill, so it covers the fill.
      if (s && s->img && !s->img->empty()) fills.image(p.box, *s->img);
      if (s && s->text && turned(*s->text)) {
        // Laid out in the cell's width, its anchor already applied across it.
        drawLaidOutText(texts, p.box, *s->text);
      } else if (s && s->text) {
        // Laid out from the cell's top; the cell's anchor places it in the row.
        const double room = p.box.height - s->text->height;
        double offset = 0;
        // Any anchor other than "ctr" or "b" keeps the text at the cell's top.
        if (s->anchor == "ctr") offset = room / 2;
        if (s->anchor == "b") offset = room;
        drawLaidOutText(texts, {p.box.left, p.box.top + offset, p.box.width, s->text->height},
                        *s->text);
      } else if (!p.fitted.lines.empty()) {
        const std::string_view align = s && s->align ? std::string_view(*s->align) : std::string_view(shape.align);
        double x = p.box.left + kInsetX;
        std::string_view anchor = "start";
        // Any other alignment starts from the left inset.
        if (align == "center") x = p.box.left + p.box.width / 2, anchor = "middle";
        if (align == "right") x = p.box.left + p.box.width - kInsetX, anchor = "end";
        const double block = p.fitted.lines.size() * p.size * kLineHeightFactor;
        const std::string_view vertical = s && !s->anchor.empty() ? std::string_view(s->anchor) : "t";
        double top = p.box.top + kInsetY;
        if (vertical == "ctr") top = p.box.top + (p.box.height - block) / 2;
        if (vertical == "b") top = p.box.top + p.box.height - kInsetY - block;
        // The first baseline lies half the extra line spacing below the block's top, plus 0.85 of
        // the font size.
        const double baseline = top + p.size * (kLineHeightFactor - 1) / 2 + 0.85 * p.size;
        // A cell colour that is not hex falls back to the shape's colour.
        const std::string_view textColor = s && s->color && isHexColor(*s->color) ? std::string_view(*s->color) : color;
        texts.textBlock(p.fitted.lines, x, baseline, anchor,
                        {textColor, p.size, shape.bold || (s && s->bold)});
      }
      // A cell with no style draws no borders.
      if (!s) continue;
      const double x1 = p.box.left, y1 = p.box.top, x2 = x1 + p.box.width, y2 = y1 + p.box.height;
      auto edge = [&](const LineStyle& line, double ax, double ay, double bx, double by) {
        if (!isHexColor(line.color)) return;
        borders.out += "<line x1=\"" + svg::num(ax) + "\" y1=\"" + svg::num(ay) + "\" x2=\"" +
                       svg::num(bx) + "\" y2=\"" + svg::num(by) + '"' + strokeAttributes(line) + "/>";
      };
      // Every styled cell draws all four of its edges, so neighbours draw a shared edge twice, and
      // the later cell in row order ends up on top.
      edge(s->borderL, x1, y1, x1, y2);
      edge(s->borderR, x2, y1, x2, y2);
      edge(s->borderT, x1, y1, x2, y1);
      edge(s->borderB, x1, y2, x2, y2);
    }
  }
  // The order of these three appends sets the layering: fills at the bottom, then text, then
  // borders.
  out.out += fills.out;
  out.out += texts.out;
  out.out += borders.out;
}

}  // namespace orvane::slides
