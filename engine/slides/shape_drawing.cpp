/*
 * Turns a ShapeRecord into SVG markup appended to an output string, with EMU sizes converted to
 * points. drawShapeBody and drawPicture build the shape's paths from its custom paths or preset,
 * wrap them in a flip group, and emit fills, picture fills, outlines and arrowheads. rotationOpen
 * gives a rotation group that a caller wraps around the result and closes. Gradients, patterns,
 * tiles and clip paths are written as inline defs ahead of their use, under ids taken from the
 * shared DrawingIds.
 */
#include "slides/shape_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "slides/slide_renderer.h"
#include "slides/svg_builder.h"

namespace orvane::slides {
namespace {

constexpr double kEmuPerPoint = 12700;

// Lines and connectors are open strokes, and drawShapeBody gives them no fill even when the shape
// names one.
bool isLinePreset(std::string_view name) {
  return name == "line" || name.find("Connector") != std::string_view::npos;
}

std::string opacityAttr(std::string_view name, double alpha) {
  // Full or NaN alpha yields no attribute; other values are clamped to 0-1.
  if (!(alpha < 1)) return {};
  return " " + std::string(name) + "=\"" + svg::num(std::clamp(alpha, 0.0, 1.0)) + '"';
}

ShapeGeometry geometryOf(const ShapeRecord& shape, const GeometryBox& box) {
  if (!shape.customPaths.empty()) return customGeometry(shape.customPaths, box);
  // Custom paths win over the preset name, and a missing name draws a rectangle.
  return presetGeometry(shape.geometry.empty() ? "rect" : shape.geometry, box, shape.adjust);
}

// Points of an arrowhead's outline; "oval" and the open "arrow" are drawn otherwise.
double endSize(std::string_view size) {
  // In line widths: sm 2, lg 5, anything else 3.
  if (size == "sm") return 2;
  if (size == "lg") return 5;
  return 3;
}

void drawArrowhead(std::string& out, const LineEnd& end, const std::string& type,
                   const std::string& w, const std::string& len, const LineStyle& line) {
  if (!end.valid || type.empty()) return;
  // The line width in points, at least 0.75. E.g. a 1-point line with w "med" and len "lg" gives
  // half 1.5 and length 5.
  const double lw = std::max(line.width / kEmuPerPoint, 0.75);
  const double half = endSize(w) * lw / 2, length = endSize(len) * lw;
  // (bx, by) is the base, `length` back from the tip along (dx, dy). (nx, ny) is that direction
  // turned a quarter and scaled to half the head's width.
  const double bx = end.x - end.dx * length, by = end.y - end.dy * length;
  const double nx = -end.dy * half, ny = end.dx * half;
  auto pt = [](double x, double y) { return svg::num(x) + ' ' + svg::num(y); };
  const std::string color = line.color;
  const std::string opacity = opacityAttr("fill-opacity", line.alpha);
  if (type == "oval") {
    out += "<ellipse cx=\"" + svg::num(end.x - end.dx * length / 2) + "\" cy=\"" +
           svg::num(end.y - end.dy * length / 2) + "\" rx=\"" + svg::num(length / 2) +
           "\" ry=\"" + svg::num(half) + "\" fill=\"" + color + '"' + opacity + "/>";
    return;
  }
  std::string d;
  if (type == "arrow") {
    // The open arrow is two strokes meeting at the tip, drawn with the line's own width rather
    // than filled.
    out += "<path d=\"M" + pt(bx + nx, by + ny) + 'L' + pt(end.x, end.y) + 'L' + pt(bx - nx, by - ny) +
           "\" fill=\"none\" stroke=\"" + color + "\" stroke-width=\"" + svg::num(lw) +
           "\" stroke-linejoin=\"miter\"" + opacityAttr("stroke-opacity", line.alpha) + "/>";
    return;
  }
  if (type == "stealth") {
    // The stealth head's back is notched: its third point sits on the axis 0.6 of the length back,
    // short of the base.
    const double mx = end.x - end.dx * length * 0.6, my = end.y - end.dy * length * 0.6;
    d = 'M' + pt(end.x, end.y) + 'L' + pt(bx + nx, by + ny) + 'L' + pt(mx, my) + 'L' +
        pt(bx - nx, by - ny) + 'Z';
  } else if (type == "diamond") {
    const double mx = end.x - end.dx * length / 2, my = end.y - end.dy * length / 2;
    d = 'M' + pt(end.x, end.y) + 'L' + pt(mx + nx, my + ny) + 'L' + pt(bx, by) + 'L' +
        pt(mx - nx, my - ny) + 'Z';
  } else {  // triangle and anything unknown
    d = 'M' + pt(end.x, end.y) + 'L' + pt(bx + nx, by + ny) + 'L' + pt(bx - nx, by - ny) + 'Z';
  }
  out += "<path d=\"" + d + "\" fill=\"" + color + '"' + opacity + "/>";
}

// The pattern presets as a small tile: which kind of marks, how dense.
std::string patternTile(const std::string& preset, const std::string& fg) {
  auto lines = [&](std::string d, double width) {
    return "<path d=\"" + d + "\" stroke=\"" + fg + "\" stroke-width=\"" + svg::num(width) +
           "\" fill=\"none\"/>";
  };
  // Width follows the prefix: dk 2, lt 0.5, otherwise 1. E.g. dkHorz draws two 2-unit lines at y 2
  // and 6 across the 8-unit tile.
  if (preset.find("Horz") != std::string::npos || preset == "horz")
    return lines("M0 2H8M0 6H8", preset.starts_with("dk") ? 2 : preset.starts_with("lt") ? 0.5 : 1);
  if (preset.find("Vert") != std::string::npos || preset == "vert")
    return lines("M2 0V8M6 0V8", preset.starts_with("dk") ? 2 : preset.starts_with("lt") ? 0.5 : 1);
  // For diagonals the prefix picks wd 2, dk 1.5, else 0.75. The two extra segments carry the
  // stripe across the tile's corners so that neighbouring tiles join.
  if (preset.find("DnDiag") != std::string::npos || preset == "dnDiag")
    return lines("M0 0L8 8M-4 4L4 12M4 -4L12 4", preset.starts_with("wd") ? 2 : preset.starts_with("dk") ? 1.5 : 0.75);
  if (preset.find("UpDiag") != std::string::npos || preset == "upDiag")
    return lines("M0 8L8 0M-4 4L4 -4M4 12L12 4", preset.starts_with("wd") ? 2 : preset.starts_with("dk") ? 1.5 : 0.75);
  if (preset.find("Grid") != std::string::npos || preset == "cross")
    return lines("M0 0.5H8M0.5 0V8", 1);
  if (preset.find("diagCross") != std::string::npos || preset.find("Check") != std::string::npos)
    return lines("M0 0L8 8M0 8L8 0", 1);
  // Percent patterns and the rest: dots, as dense as the name says.
  int percent = 50;
  // The number after "pct" is clamped to 5-90. A name without a number parses as 0 and becomes 5,
  // and names without the prefix keep 50.
  if (preset.starts_with("pct")) percent = std::clamp(std::atoi(preset.c_str() + 3), 5, 90);
  // Each dot's area is percent/100 × 16 units, so pct50 gives r ≈ 1.60 and two dots of 8 units
  // each in the 64-unit tile.
  const double r = std::sqrt(percent / 100.0 * 16 / 3.14159);
  return "<circle cx=\"2\" cy=\"2\" r=\"" + svg::num(r) + "\" fill=\"" + fg + "\"/><circle cx=\"6\" cy=\"6\" r=\"" +
         svg::num(r) + "\" fill=\"" + fg + "\"/>";
}

void image(std::string& out, double x, double y, double w, double h, const std::string& uri) {
  out += "<image x=\"" + svg::num(x) + "\" y=\"" + svg::num(y) + "\" width=\"" + svg::num(w) +
         "\" height=\"" + svg::num(h) + "\" preserveAspectRatio=\"none\" href=\"";
  out += uri;
  out += "\"/>";
}

// A picture stretched to the box after its crop: the whole picture is laid out larger
// than the box and the box shows the part left after cutting.
void croppedImage(std::string& out, const GeometryBox& box, const std::string& uri,
                  const std::optional<Crop>& crop) {
  if (!isDrawableImage(uri)) return;
  if (!crop) {
    image(out, box.left, box.top, box.width, box.height, uri);
    return;
  }
  // fw and fh are the fractions left after the crop. E.g. l 0.25 and r 0.25 give fw 0.5, so a
  // 100-wide box lays the image out 200 wide at x -50, and its middle half shows.
  const double fw = 1 - crop->l - crop->r, fh = 1 - crop->t - crop->b;
  const double iw = box.width / fw, ih = box.height / fh;
  // The nested svg is a viewport at the box, so coordinates inside it start at the box's corner,
  // and overflow hidden cuts off what lies outside.
  out += "<svg x=\"" + svg::num(box.left) + "\" y=\"" + svg::num(box.top) + "\" width=\"" +
         svg::num(box.width) + "\" height=\"" + svg::num(box.height) + "\" overflow=\"hidden\">";
  image(out, -crop->l * iw, -crop->t * ih, iw, ih, uri);
  out += "</svg>";
}

bool isPlainRect(const ShapeRecord& shape) {
  // Unknown presets count as plain rectangles, so they get no clip path.
  return shape.customPaths.empty() &&
         (shape.geometry.empty() || shape.geometry == "rect" || !isKnownPreset(shape.geometry));
}

std::string flipOpen(const ShapeRecord& shape, const GeometryBox& box) {
  if (!shape.flipH && !shape.flipV) return {};
  const double cx = box.left + box.width / 2, cy = box.top + box.height / 2;
  const double sx = shape.flipH ? -1 : 1, sy = shape.flipV ? -1 : 1;
  // The matrix mirrors about the box centre: with flipH and cx 50, x maps to 100 - x. The caller
  // closes the group.
  return "<g transform=\"matrix(" + svg::num(sx) + " 0 0 " + svg::num(sy) + ' ' +
         svg::num(cx - sx * cx) + ' ' + svg::num(cy - sy * cy) + ")\">";
}

}  // namespace

std::string tilePattern(std::string& out, DrawingIds& ids, const GeometryBox& box,
                        const std::string& uri, const Tile& tile) {
  constexpr double kMinTile = 0.5;  // points: smaller tiles would be millions of images
  // The tile size in points is the picture size in EMU times its scale, e.g. 127000 EMU at scale
  // 0.5 gives 5 points.
  const double w = tile.pictureW * tile.sx / kEmuPerPoint, h = tile.pictureH * tile.sy / kEmuPerPoint;
  // The negated comparisons also reject NaN. An empty return makes drawShapeBody draw the picture
  // stretched instead of tiled.
  if (!(w >= kMinTile) || !(h >= kMinTile) || !std::isfinite(w) || !std::isfinite(h)) return {};
  const bool mirrorX = tile.flip.find('x') != std::string::npos;
  const bool mirrorY = tile.flip.find('y') != std::string::npos;
  // A mirrored axis doubles the pattern cell: the picture, then its reflection beside it.
  const double pw = mirrorX ? 2 * w : w, ph = mirrorY ? 2 * h : h;
  const std::string id = ids.make('t');
  // The pattern origin is the box corner moved by the tile offset, converted from EMU.
  out += "<defs><pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" x=\"" +
         svg::num(box.left + tile.tx / kEmuPerPoint) + "\" y=\"" +
         svg::num(box.top + tile.ty / kEmuPerPoint) + "\" width=\"" + svg::num(pw) +
         "\" height=\"" + svg::num(ph) + "\">";
  for (int i = 0; i < (mirrorX ? 2 : 1); ++i) {
    for (int j = 0; j < (mirrorY ? 2 : 1); ++j) {
      if (i == 0 && j == 0) {
        image(out, 0, 0, w, h, uri);
        continue;
      }
      // Reflects the copy about the cell's middle line, e.g. matrix(-1 0 0 1 2w 0) maps x from [0,
      // w] onto [w, 2w].
      out += "<g transform=\"matrix(" + svg::num(i ? -1 : 1) + " 0 0 " + svg::num(j ? -1 : 1) + ' ' +
             svg::num(i ? 2 * w : 0) + ' ' + svg::num(j ? 2 * h : 0) + ")\">";
      image(out, 0, 0, w, h, uri);
      out += "</g>";
    }
  }
  out += "</pattern></defs>";
  return "url(#" + id + ")";
}

bool drawsAsDesigned(const ShapeRecord& shape) {
  // True when anything beyond a plain solid rectangle is set: a non-rect geometry, a paint, a
  // coloured outline, transparency, rotation, a flip, a crop or a tile.
  return !shape.customPaths.empty() || (!shape.geometry.empty() && shape.geometry != "rect") ||
         shape.paint || (shape.line && !shape.line->color.empty()) || shape.fillAlpha < 1 ||
         shape.rot != 0 || shape.flipH || shape.flipV || shape.crop || shape.tile;
}

std::string shadeColor(const std::string& color, double shade) {
  // Zero shade and non-hex colours come back unchanged. A positive shade mixes toward white and a
  // negative one toward black, e.g. "#804020" with 0.5 gives "#C0A090" and with -0.5 gives
  // "#402010".
  if (shade == 0 || !isHexColor(color)) return color;
  unsigned v = std::stoul(color.substr(1), nullptr, 16);
  int rgb[3] = {static_cast<int>(v >> 16 & 255), static_cast<int>(v >> 8 & 255),
                static_cast<int>(v & 255)};
  for (int& c : rgb) {
    c = shade > 0 ? static_cast<int>(std::lround(c + (255 - c) * shade))
                  : static_cast<int>(std::lround(c * (1 + shade)));
    c = std::clamp(c, 0, 255);
  }
  char out[8];
  std::snprintf(out, sizeof out, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
  return out;
}

std::string rotationOpen(const ShapeRecord& shape, const GeometryBox& box) {
  // Non-finite rotations and whole turns add nothing. Otherwise the group rotates about the box
  // centre, and the caller closes it.
  if (!std::isfinite(shape.rot) || std::fmod(shape.rot, 360) == 0) return {};
  return "<g transform=\"rotate(" + svg::num(std::fmod(shape.rot, 360)) + ' ' +
         svg::num(box.left + box.width / 2) + ' ' + svg::num(box.top + box.height / 2) + ")\">";
}

std::string paintReference(std::string& out, DrawingIds& ids, const Paint& paint, double alpha) {
  if (paint.kind == "pattern") {
    // A pattern needs two hex colours; anything else leaves the shape unfilled.
    if (!isHexColor(paint.fg) || !isHexColor(paint.bg)) return "none";
    const std::string id = ids.make('p');
    out += "<defs><pattern id=\"" + id +
           "\" patternUnits=\"userSpaceOnUse\" width=\"8\" height=\"8\"><rect width=\"8\" "
           "height=\"8\" fill=\"" +
           paint.bg + "\"/>" + patternTile(paint.pattern, paint.fg) + "</pattern></defs>";
    return "url(#" + id + ")";
  }
  std::vector<const GradientStop*> stops;
  // Stops whose colour is not hex are dropped, and with none left the fill is none.
  for (const auto& s : paint.stops)
    if (isHexColor(s.color)) stops.push_back(&s);
  if (stops.empty()) return "none";
  const std::string id = ids.make('g');
  std::string stopText;
  for (const GradientStop* s : stops) {
    // Each stop's opacity is its own alpha times the shape's fill alpha, e.g. 0.5 × 0.8 gives 0.4.
    stopText += "<stop offset=\"" + svg::num(std::clamp(s->pos, 0.0, 1.0)) + "\" stop-color=\"" +
                s->color + '"' + opacityAttr("stop-opacity", s->alpha * alpha) + "/>";
  }
  if (paint.kind == "radial") {
    // In bounding-box units, r 0.71 is about the distance from the centre to a corner of the unit
    // square, so the last stop reaches the corners.
    out += "<defs><radialGradient id=\"" + id + "\" cx=\"0.5\" cy=\"0.5\" r=\"0.71\">" + stopText +
           "</radialGradient></defs>";
  } else {
    // The angle is in degrees, in SVG's y-down space. The endpoints are 0.5 ± half the cosine and
    // sine, so 0 runs left to right and 90 top to bottom.
    const double a = (std::isfinite(paint.angle) ? paint.angle : 0) * 3.14159265358979 / 180;
    const double c = std::cos(a) / 2, s = std::sin(a) / 2;
    out += "<defs><linearGradient id=\"" + id + "\" x1=\"" + svg::num(0.5 - c) + "\" y1=\"" +
           svg::num(0.5 - s) + "\" x2=\"" + svg::num(0.5 + c) + "\" y2=\"" + svg::num(0.5 + s) +
           "\">" + stopText + "</linearGradient></defs>";
  }
  return "url(#" + id + ")";
}

std::string strokeAttributes(const LineStyle& line) {
  if (!isHexColor(line.color)) return " stroke=\"none\"";
  const double w = std::max(line.width / kEmuPerPoint, 0.5);
  std::string out = " stroke=\"" + line.color + "\" stroke-width=\"" + svg::num(w) + '"';
  out += opacityAttr("stroke-opacity", line.alpha);
  static const std::map<std::string_view, std::vector<double>> kDashes = {
      {"dash", {4, 3}},          {"sysDash", {3, 1}},     {"sysDot", {1, 1}},
      {"sysDashDot", {3, 1, 1, 1}}, {"sysDashDotDot", {3, 1, 1, 1, 1, 1}},
      {"dot", {1, 3}},           {"dashDot", {4, 3, 1, 3}}, {"lgDash", {8, 3}},
      {"lgDashDot", {8, 3, 1, 3}}, {"lgDashDotDot", {8, 3, 1, 3, 1, 3}}};
  if (auto dash = kDashes.find(line.dash); dash != kDashes.end()) {
    out += " stroke-dasharray=\"";
    // Round and square caps reach half a width past each dash's ends: the dashes are
    // shortened and the gaps widened by that much so dots stay dots.
    const double capped = line.cap == "rnd" || line.cap == "sq" ? w : 0;
    for (std::size_t i = 0; i < dash->second.size(); ++i) {
      if (i) out += ' ';
      // Even entries are dashes and odd ones gaps. E.g. sysDot with round caps at width 2 gives
      // dash 2 - 2 = 0, written as 0.01, and gap 2 + 2 = 4.
      const double length = dash->second[i] * w + (i % 2 ? capped : -capped);
      out += svg::num(std::max(length, 0.01));
    }
    out += '"';
  }
  if (line.cap == "rnd") out += " stroke-linecap=\"round\"";
  if (line.cap == "sq") out += " stroke-linecap=\"square\"";
  if (line.join == "bevel") out += " stroke-linejoin=\"bevel\"";
  // Bevel and round are written out, and an unset join is drawn round. Any other value keeps SVG's
  // default miter.
  if (line.join == "round" || line.join.empty()) out += " stroke-linejoin=\"round\"";
  return out;
}

void drawShapeBody(std::string& out, DrawingIds& ids, const ShapeRecord& shape,
                   const GeometryBox& box) {
  const ShapeGeometry geometry = geometryOf(shape, box);
  // Line presets get no fill, but custom paths under a line preset name still fill.
  const bool line = isLinePreset(shape.geometry) && shape.customPaths.empty();
  std::string fill = "none";
  if (!line) {
    if (shape.paint) {
      fill = paintReference(out, ids, *shape.paint, shape.fillAlpha);
    } else if (shape.fill && isHexColor(*shape.fill)) {
      fill = *shape.fill;
    }
  }
  const std::string flip = flipOpen(shape, box);
  out += flip;
  // Only a solid colour is shaded per path and takes the fill-opacity attribute; gradient alpha is
  // already in the stops.
  const bool solid = fill.starts_with('#');
  const std::string fillOpacity = shape.paint ? "" : opacityAttr("fill-opacity", shape.fillAlpha);
  const std::string stroke = shape.line ? strokeAttributes(*shape.line) : " stroke=\"none\"";

  // A picture fill goes inside the outline; a tiled one is a pattern filling it.
  bool picture = !shape.img.empty() && isDrawableImage(shape.img);
  // If tilePattern rejects the tile, the picture is drawn stretched instead.
  if (picture && shape.tile) {
    if (std::string tiles = tilePattern(out, ids, box, shape.img, *shape.tile); !tiles.empty()) {
      fill = std::move(tiles);
      picture = false;
    }
  }
  std::string clipId;
  // Non-rectangular shapes clip the picture to their filled paths.
  if (picture && !isPlainRect(shape)) {
    clipId = ids.make('c');
    out += "<defs><clipPath id=\"" + clipId + "\">";
    for (const auto& p : geometry.paths)
      if (p.fill) out += "<path d=\"" + p.d + "\"/>";
    out += "</clipPath></defs>";
  }
  for (std::size_t i = 0; i < geometry.paths.size(); ++i) {
    const GeometryPath& p = geometry.paths[i];
    std::string pathFill = p.fill ? (solid ? shadeColor(fill, p.shade) : fill) : "none";
    out += "<path d=\"" + p.d + "\" fill=\"" + pathFill + '"';
    if (p.fill) out += fillOpacity;
    if (p.evenOdd) out += " fill-rule=\"evenodd\"";
    out += p.stroke ? stroke : " stroke=\"none\"";
    out += "/>";
    // The picture goes right after the first path, so later paths and their outlines are drawn on
    // top of it.
    if (i == 0 && picture) {
      if (!clipId.empty()) out += "<g clip-path=\"url(#" + clipId + ")\">";
      croppedImage(out, box, shape.img, shape.crop);
      if (!clipId.empty()) out += "</g>";
    }
  }
  // Arrowheads at the geometry's start and end need a hex outline colour; drawArrowhead itself
  // skips ends that are not valid or have no type.
  if (shape.line && isHexColor(shape.line->color)) {
    drawArrowhead(out, geometry.start, shape.line->head, shape.line->headW, shape.line->headLen,
                  *shape.line);
    drawArrowhead(out, geometry.end, shape.line->tail, shape.line->tailW, shape.line->tailLen,
                  *shape.line);
  }
  if (!flip.empty()) out += "</g>";
}

void drawPicture(std::string& out, DrawingIds& ids, const ShapeRecord& shape,
                 const GeometryBox& box) {
  // An undrawable image draws nothing, not even the outline, and opens no group.
  if (!isDrawableImage(shape.img)) return;
  const std::string flip = flipOpen(shape, box);
  out += flip;
  if (isPlainRect(shape)) {
    croppedImage(out, box, shape.img, shape.crop);
  } else {
    const ShapeGeometry geometry = geometryOf(shape, box);
    const std::string clipId = ids.make('c');
    out += "<defs><clipPath id=\"" + clipId + "\">";
    for (const auto& p : geometry.paths)
      if (p.fill) out += "<path d=\"" + p.d + "\"/>";
    out += "</clipPath></defs><g clip-path=\"url(#" + clipId + ")\">";
    croppedImage(out, box, shape.img, shape.crop);
    out += "</g>";
  }
  if (shape.line && isHexColor(shape.line->color)) {
    // The geometry is built again for the outline. Only stroked paths are drawn, unfilled, over
    // the picture.
    for (const auto& p : geometryOf(shape, box).paths)
      if (p.stroke) out += "<path d=\"" + p.d + "\" fill=\"none\"" + strokeAttributes(*shape.line) + "/>";
  }
  if (!flip.empty()) out += "</g>";
}

}  // namespace orvane::slides
