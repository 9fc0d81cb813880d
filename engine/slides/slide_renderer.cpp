/*
 * Turns one slide record into an SVG document whose units are points. renderSlide sizes the canvas
 * and paints the background colour, then an optional gradient, then an optional picture, which is
 * tiled or stretched. It then hands every shape, in order, to drawShape, so later shapes lie on
 * top. drawShape nests the shape-wide effect filter, then the rotation group, then whichever
 * drawing its kind calls for: picture, chart, designed table, plain table, placeholder box, or
 * body plus text. One DrawingIds per slide is passed to every helper that is given the output
 * string.
 */
#include "slides/slide_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "slides/chart_drawing.h"
#include "slides/effects.h"
#include "slides/shape_drawing.h"
#include "slides/svg_builder.h"
#include "slides/table_drawing.h"
#include "slides/text_fit.h"
#include "slides/text_renderer.h"

namespace orvane::slides {
namespace {

using namespace svg;

// The fallback is used both when the colour is absent and when it is not "#RRGGBB".
std::string_view colorOr(const std::optional<std::string>& color, std::string_view fallback) {
  return color && isHexColor(*color) ? std::string_view(*color) : fallback;
}

// EMU to points: a shape 914400 EMU wide becomes 72 points wide.
Box boxOf(const ShapeRecord& shape) {
  return {shape.x / kEmuPerPoint, shape.y / kEmuPerPoint, shape.cx / kEmuPerPoint,
          shape.cy / kEmuPerPoint};
}

// Row heights: given heights are weights, missing ones take the average of the given; with
// none given, the rows share the height equally.
std::vector<double> rowHeights(const TableData& table, double height) {
  std::size_t rows = table.rows.size();
  std::vector<double> heights(rows, rows ? height / rows : 0);
  double given = 0;
  int positive = 0;
  for (double h : table.rowHs) {
    if (!std::isfinite(h)) continue;
    given += h;
    positive += h > 0;
  }
  // With no positive finite height given, every row gets the equal share computed above; zero rows
  // give an empty vector.
  if (!(given > 0)) return heights;
  // Rows without a height are weighted by the average of the positive ones. For example, rowHs
  // {100, 0, 300} give weights 100, 200 and 300, so in 60 points the rows get 10, 20 and 30.
  double average = given / std::max(positive, 1);
  std::vector<double> weights(rows);
  double total = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    double h = i < table.rowHs.size() ? table.rowHs[i] : 0;
    weights[i] = h > 0 ? h : average;
    total += weights[i];
  }
  for (std::size_t i = 0; i < rows; ++i) heights[i] = weights[i] / total * height;
  return heights;
}

std::vector<double> columnWidths(const TableData& table, double width) {
  // The first row alone decides how many columns are drawn.
  std::size_t n = table.rows.empty() ? 0 : table.rows.front().size();
  std::vector<double> widths(n, n ? width / n : 0);
  double sum = 0;
  for (double w : table.colW)
    if (std::isfinite(w)) sum += w;
  // Widths follow the ratios of colW: {1, 3} across 200 points gives 50 and 150. Entries missing
  // from colW get zero width. Without any positive sum, the columns share the width equally.
  if (sum > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      double w = i < table.colW.size() && std::isfinite(table.colW[i]) ? table.colW[i] : 0;
      widths[i] = width * w / sum;
    }
  }
  return widths;
}

void drawTable(SvgBuilder& svg, const Box& b, const ShapeRecord& shape, std::string_view color,
               double size, const TextMeasurer* measurer) {
  const TableData& table = *shape.table;
  std::vector<double> colWidths = columnWidths(table, b.width);
  std::vector<double> rowHs = rowHeights(table, b.height);

  // Fills go into their own builder so that every cell background lies under the grid lines, while
  // pictures and text go into content, which is drawn over the grid.
  SvgBuilder fills, content;
  double colX = b.left;
  for (std::size_t c = 0; c < colWidths.size(); ++c) {
    double rowTop = b.top;
    for (std::size_t r = 0; r < rowHs.size(); ++r) {
      Box cell{colX, rowTop, colWidths[c], rowHs[r]};
      rowTop += rowHs[r];
      const CellStyle* style =
          r < table.cells.size() && c < table.cells[r].size() ? &table.cells[r][c] : nullptr;
      if (style && style->fill && isHexColor(*style->fill)) fills.rect(cell, *style->fill);
      bool hasImage = style && style->img && !style->img->empty();
      if (hasImage) content.image(cell, *style->img);

      std::string_view cellText =
          c < table.rows[r].size() ? std::string_view(table.rows[r][c]) : std::string_view();
      // A blank cell still gets its fill, but it skips fitting and text.
      if (isBlankText(cellText) && !hasImage) continue;
      // The cell's own size is stored in hundredths of a point; otherwise the shape's size
      // applies. The text fits into the cell less an 8-point margin, never narrower than 6, and is
      // drawn at 5 points or more.
      double start = style && style->sz && std::isfinite(*style->sz) ? *style->sz / 100 : size;
      FittedText fitted = fitText(cellText, std::max(6.0, cell.width - 8), cell.height - 3, start,
                                  shape.bold, false, measurer);
      double drawn = std::max(fitted.sizePt, 5.0);
      std::string_view align =
          style && style->align ? std::string_view(*style->align) : std::string_view(shape.align);
      // Left-aligned text starts 3% in, right-aligned text ends 2% short of the right edge, and
      // centred text is anchored at the middle.
      double x = cell.left + cell.width * 0.03;
      std::string_view anchor = "start";
      if (align == "center") {
        x = cell.left + cell.width / 2, anchor = "middle";
      } else if (align == "right") {
        x = cell.left + cell.width * 0.98, anchor = "end";
      }
      double advance = drawn * kLineHeightFactor;
      // The block of lines is centred vertically. The first baseline sits half the block's height
      // above the cell's middle, moved down by 0.85 of the size to reach the baseline of the first
      // line.
      double baseline =
          cell.top + cell.height / 2 - fitted.lines.size() * advance / 2 + 0.85 * drawn;
      content.textBlock(fitted.lines, x, baseline, anchor,
                        {style ? colorOr(style->color, color) : color, drawn, false});
    }
    colX += colWidths[c];
  }

  svg.out += fills.out;
  std::string grid = "\" stroke=\"#808080\" stroke-opacity=\"0.55\" stroke-width=\"1\"/>";
  svg.out += "<rect x=\"" + num(b.left) + "\" y=\"" + num(b.top) + "\" width=\"" + num(b.width) +
             "\" height=\"" + num(b.height) + "\" fill=\"none" + grid;
  double x = b.left;
  for (std::size_t c = 0; c + 1 < colWidths.size(); ++c) {
    x += colWidths[c];
    svg.out += "<line x1=\"" + num(x) + "\" y1=\"" + num(b.top) + "\" x2=\"" + num(x) + "\" y2=\"" +
               num(b.top + b.height) + grid;
  }
  double y = b.top;
  for (std::size_t r = 0; r + 1 < rowHs.size(); ++r) {
    y += rowHs[r];
    svg.out += "<line x1=\"" + num(b.left) + "\" y1=\"" + num(y) + "\" x2=\"" +
               num(b.left + b.width) + "\" y2=\"" + num(y) + grid;
  }
  svg.out += content.out;
}

void drawShape(SvgBuilder& svg, const ShapeRecord& shape, const TextMeasurer* measurer,
               DrawingIds& ids) {
  Box b = boxOf(shape);
  const GeometryBox geometryBox{b.left, b.top, b.width, b.height};
  double size = shape.fontSize / 100.0;
  std::string_view color =
      isHexColor(shape.color) ? std::string_view(shape.color) : kDefaultTextColor;
  // The filter is made before any group opens, and its group is closed last at the end, so shadow
  // and glow apply to the rotated shape as a whole.
  const std::string effect =
      shape.effects ? effectFilter(svg.out, ids, *shape.effects, geometryBox) : std::string();
  if (!effect.empty()) svg.out += "<g filter=\"" + effect + "\">";
  const std::string rotation = rotationOpen(shape, geometryBox);
  svg.out += rotation;
  // Soft edges fade the body and the picture; the text stays sharp.
  const std::string soft =
      shape.effects ? softEdgeFilter(svg.out, ids, *shape.effects, geometryBox) : std::string();
  const auto softOpen = [&] {
    if (!soft.empty()) svg.out += "<g filter=\"" + soft + "\">";
  };
  const auto softClose = [&] {
    if (!soft.empty()) svg.out += "</g>";
  };
  if (shape.isPic) {
    softOpen();
    drawPicture(svg.out, ids, shape, geometryBox);
    softClose();
  } else if (shape.chart) {
    drawChart(svg.out, ids, *shape.chart, geometryBox, measurer);
  } else if (shape.table && shape.table->designed) {
    drawDesignedTable(svg, b, shape, color, size, measurer);
  } else if (shape.table) {
    drawTable(svg, b, shape, color, size, measurer);
  } else if (shape.placeholder) {
    drawPlaceholderBox(svg, b, shape, color, size);
  } else {
    softOpen();
    if (drawsAsDesigned(shape)) {
      drawShapeBody(svg.out, ids, shape, geometryBox);
    } else {
      if (shape.fill && isHexColor(*shape.fill))
        svg.rect(b, *shape.fill, shape.rounded ? std::min(b.width, b.height) * 0.06 : 0);
      svg.image(b, shape.img);
    }
    softClose();
    // Text effects are applied only when the shape has no shape-wide effect, so the text is not
    // filtered twice.
    const std::string textEffect = shape.textEffects && effect.empty()
                                       ? effectFilter(svg.out, ids, *shape.textEffects, geometryBox)
                                       : std::string();
    if (!textEffect.empty()) svg.out += "<g filter=\"" + textEffect + "\">";
    // A shape flipped upside down keeps its text readable only upside down: turned half round.
    if (shape.flipV) {
      svg.out += "<g transform=\"rotate(180 " + num(b.left + b.width / 2) + ' ' +
                 num(b.top + b.height / 2) + ")\">";
    }
    drawTextShape(svg, b, shape, color, size);
    if (shape.flipV) svg.out += "</g>";
    if (!textEffect.empty()) svg.out += "</g>";
  }
  // Groups close in the reverse of the order they opened: the rotation first, then the effect.
  if (!rotation.empty()) svg.out += "</g>";
  if (!effect.empty()) svg.out += "</g>";
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Pictures are tens of kilobytes of base64 each: checked through a table.
constexpr std::array<bool, 256> kBase64Chars = [] {
  std::array<bool, 256> table{};
  for (unsigned char c :
       std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="))
    table[c] = true;
  return table;
}();

}  // namespace

// Only the seven-character form with six hex digits, in either case, passes; "#fff" and a named
// colour are rejected.
bool isHexColor(std::string_view color) {
  return color.size() == 7 && color[0] == '#' &&
         std::all_of(color.begin() + 1, color.end(), isHexDigit);
}

bool isDrawableImage(std::string_view uri) {
  // Formats every web view decodes as a picture. Vector formats are left out: an SVG
  // picture is a document of its own.
  static constexpr std::array<std::string_view, 6> kTypes = {"png", "jpeg", "jpg",
                                                             "gif", "bmp",  "webp"};
  constexpr std::string_view kPrefix = "data:image/";
  constexpr std::string_view kBase64 = ";base64,";
  // The MIME type must be one of the listed ones, matched exactly in case, and ";base64," must
  // follow it directly. For example, "data:image/png;charset=x;base64,…" is rejected.
  if (!uri.starts_with(kPrefix)) return false;
  uri.remove_prefix(kPrefix.size());
  std::size_t semicolon = uri.find(';');
  if (semicolon == std::string_view::npos) return false;
  std::string_view type = uri.substr(0, semicolon);
  if (std::find(kTypes.begin(), kTypes.end(), type) == kTypes.end()) return false;
  uri.remove_prefix(semicolon);
  if (!uri.starts_with(kBase64)) return false;
  uri.remove_prefix(kBase64.size());
  bool ok = true;
  // Each payload character is looked up in the table by its unsigned value, so bytes above 127
  // index the table without going negative.
  for (unsigned char c : uri) ok &= kBase64Chars[c];
  return ok;
}

std::string renderSlide(const SlideRecord& slide, const TextMeasurer* measurer) {
  // A missing, non-finite or non-positive size falls back to the defaults, 960 × 540 points.
  auto usable = [](double emu, double fallback) {
    return std::isfinite(emu) && emu > 0 ? emu : fallback;
  };
  double width = usable(slide.W, 12192000) / kEmuPerPoint;
  double height = usable(slide.H, 6858000) / kEmuPerPoint;

  SvgBuilder svg;
  svg.out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + num(width) + " " +
            num(height) + "\" width=\"" + num(width) + "\" height=\"" + num(height) + "\">";
  // A background colour that is not "#RRGGBB" gives a white canvas.
  svg.rect({0, 0, width, height}, isHexColor(slide.bgColor) ? slide.bgColor : "#FFFFFF");
  DrawingIds ids;
  if (slide.bgPaint) {
    const std::string fill = paintReference(svg.out, ids, *slide.bgPaint, 1);
    svg.out += "<rect x=\"0\" y=\"0\" width=\"" + num(width) + "\" height=\"" + num(height) +
               "\" fill=\"" + fill + "\"/>";
  }
  if (!slide.bgImg.empty()) {
    // Tiling needs both the tile settings and a drawable picture. If tilePattern returns an empty
    // reference, the picture is stretched over the slide instead.
    const std::string tiles =
        slide.bgTile && isDrawableImage(slide.bgImg)
            ? tilePattern(svg.out, ids, {0, 0, width, height}, slide.bgImg, *slide.bgTile)
            : std::string();
    if (tiles.empty()) {
      svg.image({0, 0, width, height}, slide.bgImg);
    } else {
      svg.out += "<rect x=\"0\" y=\"0\" width=\"" + num(width) + "\" height=\"" + num(height) +
                 "\" fill=\"" + tiles + "\"/>";
    }
  }
  // Shapes are drawn in record order, so each one covers those before it.
  for (const ShapeRecord& shape : slide.shapes) drawShape(svg, shape, measurer, ids);
  svg.out += "</svg>";
  return std::move(svg.out);
}

}  // namespace orvane::slides
