/*
 * Turns a named preset shape, or a list of custom path commands, into SVG path data placed in an
 * absolute box. Each preset is a drawing function stored in a name map that is built once.
 * presetGeometry hands that function a Preset holding the box size, the adjustment values and the
 * result, and every call to Preset::path appends one GeometryPath together with a PathWriter that
 * writes into it. PathWriter takes coordinates relative to the box, adds the box's left and top,
 * and tracks the first and last non-zero direction of travel so the result can report where its
 * line ends are and which way they point. customGeometry drives the same writer from scaled
 * commands, under one command budget shared by all paths.
 */
#include "slides/geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "slides/svg_builder.h"

namespace orvane::slides {
namespace {

constexpr double kPi = std::numbers::pi;
// Degrees to radians; angles grow clockwise here because SVG's y axis points down, so positive
// sines move down the page.
double rad(double degrees) { return degrees * kPi / 180; }

// One path being written: box-local coordinates in, absolute SVG path data out. It keeps
// the direction at its start and its end for arrowheads.
class PathWriter {
 public:
  // Both members are references: the box must outlive the writer, and out must not move while the
  // writer is in use, which is why callers reserve the paths vector before writing.
  PathWriter(const GeometryBox& box, GeometryPath& out) : box_(box), out_(out) {}

  void M(double x, double y) {
    op('M', {x, y});
    // The current point and the subpath start both move here; Z later returns to the subpath
    // start.
    cx_ = sx_ = x, cy_ = sy_ = y;
    // The start point is the latest move before the first segment that has a direction, so a
    // leading M followed by another M does not become the line's start.
    if (!started_) startX_ = x, startY_ = y;
  }
  void L(double x, double y) {
    // A straight segment has the same direction at both ends; a zero-length L leaves the recorded
    // directions as they were.
    direction(x - cx_, y - cy_, x - cx_, y - cy_);
    op('L', {x, y});
    cx_ = x, cy_ = y;
  }
  void C(double x1, double y1, double x2, double y2, double x, double y) {
    // The start tangent points at the first control point, or at the second when the first
    // coincides with the current point; from (0,0) with controls (0,0) and (4,3) the start
    // direction is (4,3).
    double ax = x1 - cx_, ay = y1 - cy_;
    if (ax == 0 && ay == 0) ax = x2 - cx_, ay = y2 - cy_;
    double bx = x - x2, by = y - y2;
    // Likewise, the end tangent runs from the second control point to the end, falling back to the
    // first control point when the second sits on the end.
    if (bx == 0 && by == 0) bx = x - x1, by = y - y1;
    direction(ax, ay, bx, by);
    op('C', {x1, y1, x2, y2, x, y});
    cx_ = x, cy_ = y;
  }
  // Degree elevation: each cubic control sits two thirds of the way from an end point to the
  // quadratic control, so from (0,0) via (3,0) to (3,3) the controls are (2,0) and (3,1).
  void Q(double x1, double y1, double x, double y) {
    // As a cubic: one kind of curve fewer to carry.
    C(cx_ + 2.0 / 3 * (x1 - cx_), cy_ + 2.0 / 3 * (y1 - cy_), x + 2.0 / 3 * (x1 - x),
      y + 2.0 / 3 * (y1 - y), x, y);
  }
  // Closing records no direction, so end() still reports the last drawn segment rather than the
  // closing edge.
  void Z() {
    out_.d += 'Z';
    cx_ = sx_, cy_ = sy_;
  }
  // DrawingML arcTo: the current point lies on an ellipse of radii wR, hR at the angle
  // stAng (degrees, clockwise); the arc sweeps swAng from there.
  void arcTo(double wR, double hR, double stAng, double swAng) {
    // Non-positive or NaN radii and non-finite angles write nothing and leave the current point
    // where it is.
    if (!(wR > 0) || !(hR > 0) || !std::isfinite(stAng) || !std::isfinite(swAng)) return;
    // A sweep beyond one turn is cut back to one turn: 500 becomes 360, which the next step splits
    // into two halves of 180.
    swAng = std::clamp(swAng, -360.0, 360.0);
    if (std::fabs(swAng) > 180) {  // SVG arcs cannot close a full turn: two halves
      arcTo(wR, hR, stAng, swAng / 2);
      arcTo(wR, hR, stAng + swAng / 2, swAng / 2);
      return;
    }
    // Maps a visual angle, the direction seen from the centre, to the ellipse's parametric angle.
    // For a circle the two are equal; with wR=2, hR=1 and 45 degrees the result is atan2(2, 1),
    // about 63.4 degrees.
    auto param = [&](double visual) {
      return std::atan2(wR * std::sin(rad(visual)), hR * std::cos(rad(visual)));
    };
    const double t1 = param(stAng), t2 = param(stAng + swAng);
    // The centre is recovered by assuming the current point lies at t1; the end point then follows
    // from t2 on the same ellipse.
    const double centerX = cx_ - wR * std::cos(t1), centerY = cy_ - hR * std::sin(t1);
    const double x = centerX + wR * std::cos(t2), y = centerY + hR * std::sin(t2);
    const double sign = swAng >= 0 ? 1 : -1;
    // The tangent of (wR cos t, hR sin t) is (-wR sin t, hR cos t), flipped for negative sweeps,
    // so arcs feed arrowhead directions just as straight segments do.
    direction(-wR * std::sin(t1) * sign, hR * std::cos(t1) * sign, -wR * std::sin(t2) * sign,
              hR * std::cos(t2) * sign);
    // The large-arc flag is always 0, which works because every arc written here spans at most 180
    // degrees. The sweep flag is 1 for positive angles. The end point gets the box offset by hand
    // because this output does not pass through op.
    out_.d += 'A' + svg::num(wR) + ' ' + svg::num(hR) + " 0 0 " + (swAng >= 0 ? "1 " : "0 ") +
              svg::num(box_.left + x) + ' ' + svg::num(box_.top + y);
    cx_ = x, cy_ = y;
  }
  // Starts at the leftmost point and draws the top half (180 to 360) and then the bottom half; a
  // zero radius leaves only the move and the close.
  void ellipse(double centerX, double centerY, double rx, double ry) {
    M(centerX - rx, centerY);
    arcTo(rx, ry, 180, 180);
    arcTo(rx, ry, 0, 180);
    Z();
  }
  // The first point is a move and the rest are lines; an empty list writes only Z.
  void polygon(std::initializer_list<std::pair<double, double>> points) {
    bool first = true;
    for (auto [x, y] : points) {
      if (first)
        M(x, y);
      else
        L(x, y);
      first = false;
    }
    Z();
  }

  // The first direction is reversed, so both start() and end() report a vector pointing out of the
  // line, away from its drawn part, at an absolute position.
  LineEnd start() const {
    LineEnd e{startX_ + box_.left, startY_ + box_.top, -firstDx_, -firstDy_, started_};
    normalise(e);
    return e;
  }
  LineEnd end() const {
    LineEnd e{cx_ + box_.left, cy_ + box_.top, lastDx_, lastDy_, started_};
    normalise(e);
    return e;
  }

 private:
  // Scales the direction to unit length; a zero or NaN length marks the end invalid, which also
  // covers a writer that never moved.
  static void normalise(LineEnd& e) {
    const double len = std::hypot(e.dx, e.dy);
    if (!(len > 0)) {
      e.valid = false;
      return;
    }
    e.dx /= len, e.dy /= len;
  }
  // Only the first non-zero start direction is kept, while the last direction is replaced by every
  // later segment that moves.
  void direction(double firstX, double firstY, double lastX, double lastY) {
    if (!started_ && (firstX != 0 || firstY != 0)) {
      started_ = true;
      firstDx_ = firstX, firstDy_ = firstY;
    }
    if (lastX != 0 || lastY != 0) lastDx_ = lastX, lastDy_ = lastY;
  }
  // Values alternate x and y, so even positions get box.left and odd ones get box.top; every
  // caller here passes whole pairs.
  void op(char c, std::initializer_list<double> values) {
    out_.d += c;
    bool x = true, first = true;
    for (double v : values) {
      if (!first) out_.d += ' ';
      out_.d += svg::num(v + (x ? box_.left : box_.top));
      x = !x, first = false;
    }
  }

  const GeometryBox& box_;
  GeometryPath& out_;
  // The current point (cx_, cy_) and the start of the current subpath (sx_, sy_), both relative to
  // the box.
  double cx_ = 0, cy_ = 0, sx_ = 0, sy_ = 0;
  double startX_ = 0, startY_ = 0;
  // Turns true with the first segment that moves; until then start() and end() stay invalid.
  bool started_ = false;
  // Raw tangents without normalising; they are scaled to unit length only when start() or end() is
  // asked for.
  double firstDx_ = 0, firstDy_ = 0, lastDx_ = 0, lastDy_ = 0;
};

// What each preset's drawing function works with.
struct Preset {
  const GeometryBox& box;
  const std::map<std::string, double>& adjust;
  ShapeGeometry& result;
  // Box width and height, already clamped to finite values of zero or more, and ss, the smaller of
  // the two; most presets measure corners and heads on ss so these scale with the short side.
  double w, h, ss;
  // One writer for each appended path, in the same order as result.paths.
  std::vector<PathWriter> writers;

  // An adjustment value as a fraction (stored in 100000ths), held to [lo, hi].
  double a(const char* name, double fallback, double lo = -1e9, double hi = 1e9) const {
    auto it = adjust.find(name);
    // The fallback is used when the key is missing or not finite, and the fallback is clamped as
    // well. With bounds [0, 50000], an adj of 16667 yields 0.16667 and an adj of 80000 yields 0.5.
    double v = it == adjust.end() || !std::isfinite(it->second) ? fallback : it->second;
    return std::clamp(v, lo, hi) / 100000;
  }
  PathWriter& path(bool fill = true, bool stroke = true, double shade = 0, bool evenOdd = false) {
    // Fields in order: path data, fill, stroke, shade and even-odd rule. Shade is non-zero only
    // for the extra faces of can, cube, bevel and foldedCorner.
    result.paths.push_back({"", fill, stroke, shade, evenOdd});
    // The vector of paths may move: writers are re-pointed at the end.
    writers.emplace_back(box, result.paths.back());
    return writers.back();
  }
};

using Drawer = std::function<void(Preset&)>;

// A right-pointing block arrow starting at x0. a1 is the shaft thickness as a fraction of h, and
// a2 is the head length as a fraction of ss, capped at the full width. With w=200, h=100 and both
// at 0.5: dy=25, head=50 and xh=150, so the shaft spans y 25 to 75 and the tip is at (200, 50).
void arrowRight(Preset& p, double x0, double w, double h, double a1, double a2) {
  const double dy = h * a1 / 2, head = std::min(p.ss * a2, w), xh = x0 + w - head;
  p.path().polygon({{x0, h / 2 - dy}, {xh, h / 2 - dy}, {xh, 0}, {x0 + w, h / 2}, {xh, h},
                    {xh, h / 2 + dy}, {x0, h / 2 + dy}});
}

// Walks 2*points vertices, each pi/points apart, starting at the top and alternating the outer
// radius 1 with the inner fraction. Each radius is scaled separately by half the width and half
// the height, so the star stretches with the box.
void star(Preset& p, int points, double inner) {
  auto& path = p.path();
  const double cx = p.w / 2, cy = p.h / 2;
  for (int i = 0; i < points * 2; ++i) {
    const double angle = -kPi / 2 + i * kPi / points;
    const double r = i % 2 == 0 ? 1 : inner;
    const double x = cx + cx * r * std::cos(angle), y = cy + cy * r * std::sin(angle);
    if (i == 0)
      path.M(x, y);
    else
      path.L(x, y);
  }
  path.Z();
}

// Vertices are evenly spaced on the box's inscribed ellipse, the first one at the top centre.
void regular(Preset& p, int sides) {
  auto& path = p.path();
  for (int i = 0; i < sides; ++i) {
    const double angle = -kPi / 2 + i * 2 * kPi / sides;
    const double x = p.w / 2 * (1 + std::cos(angle)), y = p.h / 2 * (1 + std::sin(angle));
    if (i == 0)
      path.M(x, y);
    else
      path.L(x, y);
  }
  path.Z();
}

// Goes clockwise from the top-left corner. Each corner larger than 0 is a quarter arc, or a
// straight diagonal cut when its snip flag is set. The top-right arc starts at (w-tr, 0), the top
// of a circle centred at (w-tr, tr), and after 90 degrees ends at (w, tr), where the right edge
// begins. Every caller keeps each corner at or below ss/2, so neighbouring corners cannot overlap.
void roundedRect(PathWriter& path, double w, double h, double tl, double tr, double br, double bl,
                 bool snipTl = false, bool snipTr = false, bool snipBr = false, bool snipBl = false) {
  path.M(tl, 0);
  path.L(w - tr, 0);
  if (tr > 0) snipTr ? path.L(w, tr) : path.arcTo(tr, tr, 270, 90);
  path.L(w, h - br);
  if (br > 0) snipBr ? path.L(w - br, h) : path.arcTo(br, br, 0, 90);
  path.L(bl, h);
  if (bl > 0) snipBl ? path.L(0, h - bl) : path.arcTo(bl, bl, 90, 90);
  path.L(0, tl);
  if (tl > 0) snipTl ? path.L(tl, 0) : path.arcTo(tl, tl, 180, 90);
  path.Z();
}

void calloutBox(Preset& p, double radius) {
  // A box with a wedge pointing at (adj1, adj2), fractions of the size from the centre.
  const double px = p.w / 2 + p.w * p.a("adj1", -20833), py = p.h / 2 + p.h * p.a("adj2", 62500);
  auto& path = p.path();
  const double w = p.w, h = p.h, r = radius;
  // The wedge goes on one edge only: above and below win over left and right, and a point inside
  // the box gets no wedge. With w=100, h=50 and the defaults, px=29.17 and py=56.25, so only below
  // holds, and the bottom edge detours through (45, 50), (29.17, 56.25) and (25, 50).
  const bool below = py > h, above = py < 0, right = px > w, left = px < 0;
  path.M(r, 0);
  if (above) path.L(w * 0.25, 0), path.L(px, py), path.L(w * 0.45, 0);
  path.L(w - r, 0);
  if (r > 0) path.arcTo(r, r, 270, 90);
  if (right && !above && !below) path.L(w, h * 0.25), path.L(px, py), path.L(w, h * 0.45);
  path.L(w, h - r);
  if (r > 0) path.arcTo(r, r, 0, 90);
  if (below) path.L(w * 0.45, h), path.L(px, py), path.L(w * 0.25, h);
  path.L(r, h);
  if (r > 0) path.arcTo(r, r, 90, 90);
  if (left && !above && !below) path.L(0, h * 0.45), path.L(px, py), path.L(0, h * 0.25);
  path.L(0, r);
  if (r > 0) path.arcTo(r, r, 180, 90);
  path.Z();
}

// Built on first use as a function-local static. The string_view keys point at string literals, so
// they stay valid for the whole run. Names with the same outline share one drawer.
const std::map<std::string_view, Drawer>& presets() {
  static const std::map<std::string_view, Drawer> kPresets = [] {
    std::map<std::string_view, Drawer> m;
    auto rect = [](Preset& p) { p.path().polygon({{0, 0}, {p.w, 0}, {p.w, p.h}, {0, p.h}}); };
    m["rect"] = rect;
    m["flowChartProcess"] = rect;
    m["roundRect"] = [](Preset& p) {
      const double r = p.ss * p.a("adj", 16667, 0, 50000);
      roundedRect(p.path(), p.w, p.h, r, r, r, r);
    };
    m["flowChartAlternateProcess"] = [](Preset& p) {
      // A fixed corner of one sixth of the short side; this shape reads no adjustment.
      const double r = p.ss / 6;
      roundedRect(p.path(), p.w, p.h, r, r, r, r);
    };
    m["round1Rect"] = [](Preset& p) {
      roundedRect(p.path(), p.w, p.h, 0, p.ss * p.a("adj", 16667, 0, 50000), 0, 0);
    };
    m["round2SameRect"] = [](Preset& p) {
      const double t = p.ss * p.a("adj1", 16667, 0, 50000), b = p.ss * p.a("adj2", 0, 0, 50000);
      roundedRect(p.path(), p.w, p.h, t, t, b, b);
    };
    m["round2DiagRect"] = [](Preset& p) {
      const double a = p.ss * p.a("adj1", 16667, 0, 50000), b = p.ss * p.a("adj2", 0, 0, 50000);
      roundedRect(p.path(), p.w, p.h, a, b, a, b);
    };
    m["snip1Rect"] = [](Preset& p) {
      const double s = p.ss * p.a("adj", 16667, 0, 50000);
      roundedRect(p.path(), p.w, p.h, 0, s, 0, 0, false, true);
    };
    m["snip2SameRect"] = [](Preset& p) {
      const double t = p.ss * p.a("adj1", 16667, 0, 50000), b = p.ss * p.a("adj2", 0, 0, 50000);
      roundedRect(p.path(), p.w, p.h, t, t, b, b, true, true, true, true);
    };
    m["snip2DiagRect"] = [](Preset& p) {
      // adj1 sets the top-left and bottom-right corners and defaults to 0, so by default only the
      // top-right and bottom-left corners are cut.
      const double a = p.ss * p.a("adj1", 0, 0, 50000), b = p.ss * p.a("adj2", 16667, 0, 50000);
      roundedRect(p.path(), p.w, p.h, a, b, a, b, true, true, true, true);
    };
    m["snipRoundRect"] = [](Preset& p) {
      const double r = p.ss * p.a("adj1", 16667, 0, 50000), s = p.ss * p.a("adj2", 16667, 0, 50000);
      // The top-left corner is rounded by adj1 and the top-right corner is snipped by adj2; the
      // bottom corners stay square.
      roundedRect(p.path(), p.w, p.h, r, s, 0, 0, false, true);
    };
    auto ellipse = [](Preset& p) { p.path().ellipse(p.w / 2, p.h / 2, p.w / 2, p.h / 2); };
    m["ellipse"] = ellipse;
    m["flowChartConnector"] = ellipse;
    m["triangle"] = [](Preset& p) {
      // The apex x is a fraction of the width: 50000 centres it, and 0 puts it straight above the
      // bottom-left corner.
      const double x = p.w * p.a("adj", 50000, 0, 100000);
      p.path().polygon({{x, 0}, {p.w, p.h}, {0, p.h}});
    };
    m["flowChartExtract"] = [](Preset& p) { p.path().polygon({{p.w / 2, 0}, {p.w, p.h}, {0, p.h}}); };
    m["flowChartMerge"] = [](Preset& p) { p.path().polygon({{0, 0}, {p.w, 0}, {p.w / 2, p.h}}); };
    m["rtTriangle"] = [](Preset& p) { p.path().polygon({{0, 0}, {p.w, p.h}, {0, p.h}}); };
    auto diamond = [](Preset& p) {
      p.path().polygon({{p.w / 2, 0}, {p.w, p.h / 2}, {p.w / 2, p.h}, {0, p.h / 2}});
    };
    m["diamond"] = diamond;
    m["flowChartDecision"] = diamond;
    m["parallelogram"] = [](Preset& p) {
      // The slant is measured on the short side and capped at the width, so the top edge never
      // runs backwards.
      const double x = std::min(p.w, p.ss * p.a("adj", 25000, 0, 1e6));
      p.path().polygon({{x, 0}, {p.w, 0}, {p.w - x, p.h}, {0, p.h}});
    };
    m["flowChartInputOutput"] = [](Preset& p) {
      const double x = p.w / 5;
      p.path().polygon({{x, 0}, {p.w, 0}, {p.w - x, p.h}, {0, p.h}});
    };
    m["trapezoid"] = [](Preset& p) {
      // The inset is capped at half the width, so the two top corners never cross.
      const double x = std::min(p.w / 2, p.ss * p.a("adj", 25000, 0, 1e6));
      p.path().polygon({{0, p.h}, {x, 0}, {p.w - x, 0}, {p.w, p.h}});
    };
    m["flowChartManualOperation"] = [](Preset& p) {
      p.path().polygon({{0, 0}, {p.w, 0}, {p.w * 0.8, p.h}, {p.w * 0.2, p.h}});
    };
    m["flowChartManualInput"] = [](Preset& p) {
      p.path().polygon({{0, p.h * 0.2}, {p.w, 0}, {p.w, p.h}, {0, p.h}});
    };
    m["pentagon"] = [](Preset& p) {
      // Fixed fractions of the box; this outline reads no adjustment.
      p.path().polygon({{p.w / 2, 0}, {p.w, p.h * 0.382}, {p.w * 0.809, p.h}, {p.w * 0.191, p.h},
                        {0, p.h * 0.382}});
    };
    m["hexagon"] = [](Preset& p) {
      const double x = std::min(p.w / 2, p.ss * p.a("adj", 25000, 0, 1e6));
      p.path().polygon(
          {{0, p.h / 2}, {x, 0}, {p.w - x, 0}, {p.w, p.h / 2}, {p.w - x, p.h}, {x, p.h}});
    };
    m["flowChartPreparation"] = [](Preset& p) {
      const double x = p.w / 5;
      p.path().polygon(
          {{0, p.h / 2}, {x, 0}, {p.w - x, 0}, {p.w, p.h / 2}, {p.w - x, p.h}, {x, p.h}});
    };
    m["heptagon"] = [](Preset& p) { regular(p, 7); };
    m["decagon"] = [](Preset& p) { regular(p, 10); };
    m["dodecagon"] = [](Preset& p) { regular(p, 12); };
    m["octagon"] = [](Preset& p) {
      // The same cut x is taken on both axes, so each corner is cut at 45 degrees whatever the
      // aspect ratio.
      const double x = std::min(p.ss / 2, p.ss * p.a("adj", 29289, 0, 50000));
      p.path().polygon({{x, 0}, {p.w - x, 0}, {p.w, x}, {p.w, p.h - x}, {p.w - x, p.h}, {x, p.h},
                        {0, p.h - x}, {0, x}});
    };
    m["chevron"] = [](Preset& p) {
      // The point's depth is measured on the short side and capped at the width; the notch on the
      // left has the same depth.
      const double x = std::min(p.w, p.ss * p.a("adj", 50000, 0, 1e6));
      p.path().polygon(
          {{0, 0}, {p.w - x, 0}, {p.w, p.h / 2}, {p.w - x, p.h}, {0, p.h}, {x, p.h / 2}});
    };
    m["homePlate"] = [](Preset& p) {
      const double x = std::min(p.w, p.ss * p.a("adj", 50000, 0, 1e6));
      p.path().polygon({{0, 0}, {p.w - x, 0}, {p.w, p.h / 2}, {p.w - x, p.h}, {0, p.h}});
    };
    m["flowChartOffpageConnector"] = [](Preset& p) {
      p.path().polygon({{0, 0}, {p.w, 0}, {p.w, p.h * 0.8}, {p.w / 2, p.h}, {0, p.h * 0.8}});
    };
    auto rightArrow = [](Preset& p) {
      arrowRight(p, 0, p.w, p.h, p.a("adj1", 50000, 0, 100000), p.a("adj2", 50000, 0, 1e6));
    };
    m["rightArrow"] = rightArrow;
    // The notched and striped variants are drawn with the plain arrow's outline.
    m["notchedRightArrow"] = rightArrow;
    m["stripedRightArrow"] = rightArrow;
    m["leftArrow"] = [](Preset& p) {
      const double dy = p.h * p.a("adj1", 50000, 0, 100000) / 2;
      // The mirror image of arrowRight: x is where the head ends, measured from the left edge.
      const double x = std::min(p.w, p.ss * p.a("adj2", 50000, 0, 1e6));
      p.path().polygon({{p.w, p.h / 2 - dy}, {x, p.h / 2 - dy}, {x, 0}, {0, p.h / 2}, {x, p.h},
                        {x, p.h / 2 + dy}, {p.w, p.h / 2 + dy}});
    };
    m["upArrow"] = [](Preset& p) {
      const double dx = p.w * p.a("adj1", 50000, 0, 100000) / 2;
      const double y = std::min(p.h, p.ss * p.a("adj2", 50000, 0, 1e6));
      p.path().polygon({{p.w / 2 - dx, p.h}, {p.w / 2 - dx, y}, {0, y}, {p.w / 2, 0}, {p.w, y},
                        {p.w / 2 + dx, y}, {p.w / 2 + dx, p.h}});
    };
    m["downArrow"] = [](Preset& p) {
      const double dx = p.w * p.a("adj1", 50000, 0, 100000) / 2;
      // y is where the head starts, measured from the top, so the head fills the bottom min(h,
      // ss*adj2).
      const double y = p.h - std::min(p.h, p.ss * p.a("adj2", 50000, 0, 1e6));
      p.path().polygon({{p.w / 2 - dx, 0}, {p.w / 2 + dx, 0}, {p.w / 2 + dx, y}, {p.w, y},
                        {p.w / 2, p.h}, {0, y}, {p.w / 2 - dx, y}});
    };
    m["leftRightArrow"] = [](Preset& p) {
      const double dy = p.h * p.a("adj1", 50000, 0, 100000) / 2;
      // Each head is capped at half the width, so the two heads cannot overlap.
      const double x = std::min(p.w / 2, p.ss * p.a("adj2", 50000, 0, 1e6));
      p.path().polygon({{0, p.h / 2}, {x, 0}, {x, p.h / 2 - dy}, {p.w - x, p.h / 2 - dy},
                        {p.w - x, 0}, {p.w, p.h / 2}, {p.w - x, p.h}, {p.w - x, p.h / 2 + dy},
                        {x, p.h / 2 + dy}, {x, p.h}});
    };
    m["upDownArrow"] = [](Preset& p) {
      const double dx = p.w * p.a("adj1", 50000, 0, 100000) / 2;
      const double y = std::min(p.h / 2, p.ss * p.a("adj2", 50000, 0, 1e6));
      p.path().polygon({{p.w / 2, 0}, {p.w, y}, {p.w / 2 + dx, y}, {p.w / 2 + dx, p.h - y},
                        {p.w, p.h - y}, {p.w / 2, p.h}, {0, p.h - y}, {p.w / 2 - dx, p.h - y},
                        {p.w / 2 - dx, y}, {0, y}});
    };
    // Arrow callouts: a box taking adj4 of the length, the arrow in the rest.
    auto callout = [](Preset& p, int direction) {  // 0 right, 1 left, 2 up, 3 down
      // Points are laid out for a right-pointing shape in u (along the length) and v (across) and
      // then mapped: left mirrors u, up swaps the axes with u reversed so the tip is at the top,
      // and down swaps them directly.
      const bool horizontal = direction < 2;
      const double len = horizontal ? p.w : p.h, across = horizontal ? p.h : p.w;
      const double shaft = across * p.a("adj1", 25000, 0, 100000) / 2;
      const double wing = across * p.a("adj2", 25000, 0, 100000) / 2;
      const double head = std::min(len, p.ss * p.a("adj3", 25000, 0, 1e6));
      // The box is cut short so it never reaches the head. For rightwards with w=200, h=100 and
      // the defaults: head=25, box=min(175, 129.95)=129.95, and the shaft and wing half-widths are
      // both 12.5.
      const double box = std::min(len - head, len * p.a("adj4", 64977, 0, 100000));
      const double c = across / 2;
      std::vector<std::pair<double, double>> pts = {
          {0, 0},   {box, 0}, {box, c - shaft}, {len - head, c - shaft}, {len - head, c - wing},
          {len, c}, {len - head, c + wing}, {len - head, c + shaft}, {box, c + shaft},
          {box, across}, {0, across}};
      auto& path = p.path();
      bool first = true;
      for (auto [u, v] : pts) {
        double x = u, y = v;
        if (direction == 1) x = len - u;
        if (direction == 2) x = v, y = len - u;
        if (direction == 3) x = v, y = u;
        if (first)
          path.M(x, y);
        else
          path.L(x, y);
        first = false;
      }
      path.Z();
    };
    m["rightArrowCallout"] = [callout](Preset& p) { callout(p, 0); };
    m["leftArrowCallout"] = [callout](Preset& p) { callout(p, 1); };
    m["upArrowCallout"] = [callout](Preset& p) { callout(p, 2); };
    m["downArrowCallout"] = [callout](Preset& p) { callout(p, 3); };
    m["wedgeRectCallout"] = [](Preset& p) { calloutBox(p, 0); };
    m["wedgeRoundRectCallout"] = [](Preset& p) { calloutBox(p, p.ss * 0.16667); };
    m["wedgeEllipseCallout"] = [](Preset& p) {
      const double px = p.w / 2 + p.w * p.a("adj1", -20833), py = p.h / 2 + p.h * p.a("adj2", 62500);
      // The direction to the point in size-normalised coordinates, in degrees. The outline starts
      // 10 degrees past it, runs 340 degrees (which arcTo splits into two arcs of 170) and closes
      // through the point, leaving a 20-degree mouth for the wedge.
      const double angle = std::atan2((py - p.h / 2) / p.h, (px - p.w / 2) / p.w) * 180 / kPi;
      auto& path = p.path();
      const double rx = p.w / 2, ry = p.h / 2;
      auto at = [&](double deg) {
        return std::pair{rx + rx * std::cos(rad(deg)), ry + ry * std::sin(rad(deg))};
      };
      auto [x1, y1] = at(angle + 10);
      path.M(x1, y1);
      path.arcTo(rx, ry, angle + 10, 340);
      path.L(px, py);
      path.Z();
    };
    // The inner radius is twice the adjustment fraction, so the [0, 50000] clamp keeps it between
    // 0 and the outer radius.
    m["star4"] = [](Preset& p) { star(p, 4, p.a("adj", 12500, 0, 50000) * 2); };
    m["star5"] = [](Preset& p) { star(p, 5, p.a("adj", 19098, 0, 50000) * 2); };
    m["star6"] = [](Preset& p) { star(p, 6, p.a("adj", 28868, 0, 50000) * 2); };
    m["star7"] = [](Preset& p) { star(p, 7, p.a("adj", 34601, 0, 50000) * 2); };
    m["star8"] = [](Preset& p) { star(p, 8, p.a("adj", 37500, 0, 50000) * 2); };
    m["star10"] = [](Preset& p) { star(p, 10, p.a("adj", 42533, 0, 50000) * 2); };
    m["star12"] = [](Preset& p) { star(p, 12, p.a("adj", 37500, 0, 50000) * 2); };
    m["star16"] = [](Preset& p) { star(p, 16, p.a("adj", 37500, 0, 50000) * 2); };
    m["star24"] = [](Preset& p) { star(p, 24, p.a("adj", 37500, 0, 50000) * 2); };
    m["star32"] = [](Preset& p) { star(p, 32, p.a("adj", 37500, 0, 50000) * 2); };
    m["plus"] = [](Preset& p) {
      // A square of side x is cut from each corner of the box, leaving the arms.
      const double x = std::min(p.ss / 2, p.ss * p.a("adj", 25000, 0, 50000));
      p.path().polygon({{x, 0}, {p.w - x, 0}, {p.w - x, x}, {p.w, x}, {p.w, p.h - x},
                        {p.w - x, p.h - x}, {p.w - x, p.h}, {x, p.h}, {x, p.h - x}, {0, p.h - x},
                        {0, x}, {x, x}});
    };
    m["flowChartPredefinedProcess"] = [](Preset& p) {
      p.path().polygon({{0, 0}, {p.w, 0}, {p.w, p.h}, {0, p.h}});
      // An unfilled second path carries the two inner verticals at 1/8 and 7/8 of the width.
      auto& inner = p.path(false);
      inner.M(p.w / 8, 0), inner.L(p.w / 8, p.h), inner.M(p.w * 7 / 8, 0), inner.L(p.w * 7 / 8, p.h);
    };
    auto can = [](Preset& p) {
      // The lid's vertical radius is half of ss*adj, capped at half the height. The body runs down
      // the left side, along the lower half of the bottom ellipse (a negative sweep from 180
      // passes 90, the bottom), up the right side, and back over the upper half of the top
      // ellipse. The lid is then drawn again as a full ellipse with shade 0.4.
      const double ry = std::min(p.h / 2, p.ss * p.a("adj", 25000, 0, 50000) / 2), rx = p.w / 2;
      auto& body = p.path();
      body.M(0, ry), body.L(0, p.h - ry), body.arcTo(rx, ry, 180, -180), body.L(p.w, ry);
      body.arcTo(rx, ry, 0, -180), body.Z();
      p.path(true, true, 0.4).ellipse(rx, ry, rx, ry);
    };
    m["can"] = can;
    m["flowChartMagneticDisk"] = can;
    m["cube"] = [](Preset& p) {
      // d is the depth of the receding faces: the front face comes first, then the top face with
      // shade 0.4 and the right face with -0.4.
      const double d = std::min(p.ss, p.ss * p.a("adj", 25000, 0, 100000));
      p.path().polygon({{0, d}, {p.w - d, d}, {p.w - d, p.h}, {0, p.h}});
      p.path(true, true, 0.4).polygon({{0, d}, {d, 0}, {p.w, 0}, {p.w - d, d}});
      p.path(true, true, -0.4).polygon({{p.w - d, d}, {p.w, 0}, {p.w, p.h - d}, {p.w - d, p.h}});
    };
    m["heart"] = [](Preset& p) {
      auto& path = p.path();
      const double w = p.w, h = p.h;
      // Six cubics run from the top notch round the left lobe to the bottom tip and back up the
      // right lobe, mirrored about w/2.
      path.M(w / 2, h * 0.3);
      path.C(w * 0.5, h * 0.27, w * 0.45, h * 0.12, w * 0.25, h * 0.12);
      path.C(0, h * 0.12, 0, h * 0.4, 0, h * 0.42);
      path.C(0, h * 0.65, w * 0.2, h * 0.85, w / 2, h);
      path.C(w * 0.8, h * 0.85, w, h * 0.65, w, h * 0.42);
      path.C(w, h * 0.4, w, h * 0.12, w * 0.75, h * 0.12);
      path.C(w * 0.55, h * 0.12, w * 0.5, h * 0.27, w / 2, h * 0.3);
      path.Z();
    };
    m["lightningBolt"] = [](Preset& p) {
      const double w = p.w, h = p.h;
      p.path().polygon({{w * 0.39, 0}, {w * 0.59, h * 0.28}, {w * 0.51, h * 0.31}, {w * 0.76, h * 0.54},
                        {w * 0.67, h * 0.58}, {w, h}, {w * 0.46, h * 0.66}, {w * 0.56, h * 0.62},
                        {w * 0.22, h * 0.42}, {w * 0.32, h * 0.38}, {0, h * 0.18}});
    };
    auto wave = [](Preset& p, bool twice) {
      const double y = p.h * p.a("adj1", twice ? 6250 : 12500, 0, 20000);
      const double shift = p.w * p.a("adj2", 0, -10000, 10000);
      // y is each edge's offset from the top and bottom (at most a fifth of the height), and shift
      // moves the edges sideways by up to a tenth of the width. The controls overshoot the
      // baseline by a = y*10/3; a cubic with controls at -a and +a peaks at about 0.29a, that is
      // about 0.96y, so the crest stays just inside the box.
      const double a = y * 10 / 3, w = p.w, h = p.h;
      auto& path = p.path();
      path.M(shift, y);
      if (twice) {
        path.C(shift + w / 6, y - a, shift + w / 3, y + a, shift + w / 2, y);
        path.C(shift + w * 2 / 3, y - a, shift + w * 5 / 6, y + a, w + shift, y);
      } else {
        path.C(shift + w / 3, y - a, shift + w * 2 / 3, y + a, w + shift, y);
      }
      // The bottom edge mirrors the top one and runs right to left, so the outline closes without
      // crossing itself.
      path.L(w - shift, h - y);
      if (twice) {
        path.C(w - shift - w / 6, h - y + a, w - shift - w / 3, h - y - a, w / 2 - shift, h - y);
        path.C(w / 3 - shift, h - y + a, w / 6 - shift, h - y - a, -shift, h - y);
      } else {
        path.C(w * 2 / 3 - shift, h - y + a, w / 3 - shift, h - y - a, -shift, h - y);
      }
      path.Z();
    };
    m["wave"] = [wave](Preset& p) { wave(p, false); };
    m["doubleWave"] = [wave](Preset& p) { wave(p, true); };
    auto document = [](Preset& p) {
      auto& path = p.path();
      const double w = p.w, h = p.h;
      path.M(0, 0), path.L(w, 0), path.L(w, h * 17322 / 21600);
      // The bottom edge is a cubic from 17322/21600 of the height at the right to 20172/21600 at
      // the left, with a control at 23922/21600, below the box's bottom.
      path.C(w / 2, h * 17322 / 21600, w / 2, h * 23922 / 21600, 0, h * 20172 / 21600);
      path.Z();
    };
    m["flowChartDocument"] = document;
    // The multidocument shape is drawn with the single document's outline.
    m["flowChartMultidocument"] = document;
    m["flowChartTerminator"] = [](Preset& p) {
      // A radius of half the short side turns the short ends into full semicircles.
      const double r = std::min(p.w / 2, p.h / 2);
      roundedRect(p.path(), p.w, p.h, r, r, r, r);
    };
    m["flowChartDelay"] = [](Preset& p) {
      auto& path = p.path();
      // The right side is a half-ellipse from the top (270) through the right edge to the bottom.
      path.M(0, 0), path.L(p.w / 2, 0), path.arcTo(p.w / 2, p.h / 2, 270, 180), path.L(0, p.h);
      path.Z();
    };
    m["flowChartPunchedCard"] = [](Preset& p) {
      p.path().polygon({{p.w * 0.2, 0}, {p.w, 0}, {p.w, p.h}, {0, p.h}, {0, p.h * 0.2}});
    };
    m["flowChartSort"] = [](Preset& p) {
      p.path().polygon({{p.w / 2, 0}, {p.w, p.h / 2}, {p.w / 2, p.h}, {0, p.h / 2}});
      auto& mid = p.path(false);
      mid.M(0, p.h / 2), mid.L(p.w, p.h / 2);
    };
    auto junction = [](Preset& p, bool cross) {
      p.path().ellipse(p.w / 2, p.h / 2, p.w / 2, p.h / 2);
      auto& lines = p.path(false);
      // For the summing junction, the half-sizes are scaled by sqrt(0.5) so the diagonals end on
      // the ellipse at 45 degrees; the or symbol uses the full horizontal and vertical diameters.
      const double k = cross ? std::sqrt(0.5) : 1;
      const double rx = p.w / 2 * k, ry = p.h / 2 * k;
      if (cross) {
        lines.M(p.w / 2 - rx, p.h / 2 - ry), lines.L(p.w / 2 + rx, p.h / 2 + ry);
        lines.M(p.w / 2 + rx, p.h / 2 - ry), lines.L(p.w / 2 - rx, p.h / 2 + ry);
      } else {
        lines.M(0, p.h / 2), lines.L(p.w, p.h / 2), lines.M(p.w / 2, 0), lines.L(p.w / 2, p.h);
      }
    };
    m["flowChartOr"] = [junction](Preset& p) { junction(p, false); };
    m["flowChartSummingJunction"] = [junction](Preset& p) { junction(p, true); };
    m["donut"] = [](Preset& p) {
      const double d = std::min(p.ss / 2, p.ss * p.a("adj", 25000, 0, 50000));
      // Even-odd filling turns the inner ellipse into a hole. When d reaches ss/2, the inner
      // radius on the short side would be zero, so the inner ellipse is skipped and the disc stays
      // solid.
      auto& path = p.path(true, true, 0, true);
      path.ellipse(p.w / 2, p.h / 2, p.w / 2, p.h / 2);
      if (d < p.ss / 2) path.ellipse(p.w / 2, p.h / 2, p.w / 2 - d, p.h / 2 - d);
    };
    m["bevel"] = [](Preset& p) {
      // A face inside four sloped edges, lit from the top left.
      const double d = std::min(p.ss / 2, p.ss * p.a("adj", 12500, 0, 50000));
      const double x2 = p.w - d, y2 = p.h - d;
      p.path().polygon({{d, d}, {x2, d}, {x2, y2}, {d, y2}});
      p.path(true, true, 0.2).polygon({{0, 0}, {p.w, 0}, {x2, d}, {d, d}});
      p.path(true, true, -0.2).polygon({{0, p.h}, {d, y2}, {x2, y2}, {p.w, p.h}});
      p.path(true, true, 0.4).polygon({{0, 0}, {d, d}, {d, y2}, {0, p.h}});
      p.path(true, true, -0.4).polygon({{p.w, 0}, {p.w, p.h}, {x2, y2}, {x2, d}});
    };
    m["foldedCorner"] = [](Preset& p) {
      // A sheet with its bottom right corner turned up; the fold shows its darker back.
      const double fold = std::min(p.ss / 2, p.ss * p.a("adj", 16667, 0, 50000)), lift = fold / 5;
      const double x1 = p.w - fold, y2 = p.h - fold;
      p.path().polygon({{0, 0}, {p.w, 0}, {p.w, y2}, {x1, p.h}, {0, p.h}});
      p.path(true, true, -0.2).polygon({{x1, p.h}, {x1 + lift, y2 + lift}, {p.w, y2}});
    };
    m["frame"] = [](Preset& p) {
      const double d = std::min(p.ss / 2, p.ss * p.a("adj1", 12500, 0, 50000));
      // Even-odd filling turns the inner rectangle into the frame's opening.
      auto& path = p.path(true, true, 0, true);
      path.polygon({{0, 0}, {p.w, 0}, {p.w, p.h}, {0, p.h}});
      path.polygon({{d, d}, {p.w - d, d}, {p.w - d, p.h - d}, {d, p.h - d}});
    };
    m["pie"] = [](Preset& p) {
      // Angles arrive in 60000ths of a degree: a() divides by 100000 and the factor 100000/60000
      // rescales, so adj2's default of 16200000 is 270 degrees. When end minus start is at least
      // -360, fmod wraps the sweep into [0, 360), and equal angles mean a full disc. The start
      // point uses the same parametric mapping as arcTo, so the arc begins where the line from the
      // centre ends.
      const double st = p.a("adj1", 0) * 100000 / 60000, en = p.a("adj2", 16200000) * 100000 / 60000;
      double sweep = std::fmod(en - st + 360, 360);
      if (sweep == 0) sweep = 360;
      auto& path = p.path();
      const double rx = p.w / 2, ry = p.h / 2;
      path.M(rx, ry);
      const double t = std::atan2(rx * std::sin(rad(st)), ry * std::cos(rad(st)));
      path.L(rx + rx * std::cos(t), ry + ry * std::sin(t));
      path.arcTo(rx, ry, st, sweep);
      path.Z();
    };
    m["arc"] = [](Preset& p) {
      // Angles are handled as in pie, but the path is open and unfilled with no lines to the
      // centre; the defaults run from 270 to 0, a quarter turn.
      const double st = p.a("adj1", 16200000) * 100000 / 60000, en = p.a("adj2", 0) * 100000 / 60000;
      double sweep = std::fmod(en - st + 360, 360);
      if (sweep == 0) sweep = 360;
      auto& path = p.path(false);
      const double rx = p.w / 2, ry = p.h / 2;
      const double t = std::atan2(rx * std::sin(rad(st)), ry * std::cos(rad(st)));
      path.M(rx + rx * std::cos(t), ry + ry * std::sin(t));
      path.arcTo(rx, ry, st, sweep);
    };
    m["teardrop"] = [](Preset& p) {
      auto& path = p.path();
      const double rx = p.w / 2, ry = p.h / 2;
      // A quarter arc from the left to the top, straight out to the square corner (w, 0), down to
      // mid-height, then the lower half-ellipse back to the start.
      path.M(0, ry), path.arcTo(rx, ry, 180, 90), path.L(p.w, 0), path.L(p.w, ry);
      path.arcTo(rx, ry, 0, 180), path.Z();
    };
    // cloud and cloudCallout get the same drawer through the chained assignment.
    m["cloud"] = m["cloudCallout"] = [](Preset& p) {
      // Overlapping lobes round an ellipse.
      auto& path = p.path();
      const double rx = p.w / 2, ry = p.h / 2;
      const int lobes = 10;
      for (int i = 0; i <= lobes; ++i) {
        const double t = 2 * kPi * i / lobes;
        // Ten lobes: the points lie on an ellipse at 0.9 and 0.85 of the half-sizes, and each
        // quadratic control sits at the middle angle on 1.25, bulging outward. The loop includes i
        // == lobes, so the last lobe ends on the first point.
        const double x = rx + rx * 0.9 * std::cos(t), y = ry + ry * 0.85 * std::sin(t);
        if (i == 0) {
          path.M(x, y);
          continue;
        }
        const double tm = 2 * kPi * (i - 0.5) / lobes;
        path.Q(rx + rx * 1.25 * std::cos(tm), ry + ry * 1.25 * std::sin(tm), x, y);
      }
      path.Z();
    };
    // Lines and connectors: open outlines, drawn without fill.
    auto line = [](Preset& p) {
      auto& path = p.path(false);
      path.M(0, 0), path.L(p.w, p.h);
    };
    m["line"] = line;
    m["straightConnector1"] = line;
    m["bentConnector2"] = [](Preset& p) {
      auto& path = p.path(false);
      path.M(0, 0), path.L(p.w, 0), path.L(p.w, p.h);
    };
    auto bent = [](Preset& p) {
      // adj1 is held only to the wide default bounds, so the vertical run can sit outside the box;
      // the default 50000 puts it at mid-width.
      const double x = p.w * p.a("adj1", 50000);
      auto& path = p.path(false);
      path.M(0, 0), path.L(x, 0), path.L(x, p.h), path.L(p.w, p.h);
    };
    m["bentConnector3"] = bent;
    m["bentConnector4"] = bent;
    m["bentConnector5"] = bent;
    auto curved = [](Preset& p) {
      const double x = p.w * p.a("adj1", 50000);
      auto& path = p.path(false);
      // Both controls share the x of adj1, giving an S-curve that leaves and arrives horizontally.
      path.M(0, 0), path.C(x, 0, x, p.h, p.w, p.h);
    };
    m["curvedConnector2"] = [](Preset& p) {
      auto& path = p.path(false);
      path.M(0, 0), path.C(p.w / 2, 0, p.w, p.h / 2, p.w, p.h);
    };
    m["curvedConnector3"] = curved;
    m["curvedConnector4"] = curved;
    m["curvedConnector5"] = curved;
    return m;
  }();
  return kPresets;
}

}  // namespace

// presetGeometry itself falls back to rect for unknown names, so this is the only way to tell
// whether a name has its own drawer.
bool isKnownPreset(std::string_view name) { return presets().contains(name); }

ShapeGeometry presetGeometry(std::string_view name, const GeometryBox& box,
                             const std::map<std::string, double>& adjust) {
  ShapeGeometry result;
  auto it = presets().find(name);
  if (it == presets().end()) it = presets().find("rect");
  // Non-finite or negative sizes become 0, so presets draw degenerate paths instead of carrying
  // NaN forward; arcs with zero radii then write nothing.
  const double w = std::isfinite(box.width) ? std::max(box.width, 0.0) : 0;
  const double h = std::isfinite(box.height) ? std::max(box.height, 0.0) : 0;
  Preset p{box, adjust, result, w, h, std::min(w, h), {}};
  // The writers are reserved as well, so references returned by path() stay valid while a drawer
  // still holds them.
  p.writers.reserve(8);
  result.paths.reserve(8);  // no preset has more: writers keep pointing at their path
  it->second(p);
  // The first writer with a valid start supplies both start and end, so the two line ends always
  // come from the same path.
  for (const auto& writer : p.writers) {
    if (writer.start().valid && !result.start.valid) {
      result.start = writer.start();
      result.end = writer.end();
    }
  }
  return result;
}

ShapeGeometry customGeometry(const std::vector<CustomPath>& paths, const GeometryBox& box) {
  ShapeGeometry result;
  result.paths.reserve(paths.size());
  // The budget is shared by all paths, not reset for each one: once 20000 commands have run, later
  // paths are still appended but stay empty.
  constexpr std::size_t kMaxCommands = 20000;
  std::size_t budget = kMaxCommands;
  for (const CustomPath& source : paths) {
    // Each path is scaled from its own w-by-h coordinate space to the box; a zero or negative size
    // leaves that axis unscaled.
    const double sx = source.w > 0 ? box.width / source.w : 1;
    const double sy = source.h > 0 ? box.height / source.h : 1;
    result.paths.push_back({"", source.fill, source.stroke, 0, false});
    PathWriter path(box, result.paths.back());
    bool open = false;
    for (const PathCommand& c : source.cmds) {
      if (budget == 0) break;
      --budget;
      const auto& v = c.v;
      // Missing operands read as 0, so a short command still draws; even indices scale by sx and
      // odd ones by sy.
      auto X = [&](std::size_t i) { return i < v.size() ? v[i] * sx : 0; };
      auto Y = [&](std::size_t i) { return i < v.size() ? v[i] * sy : 0; };
      switch (c.op) {
        case 'M': path.M(X(0), Y(1)), open = true; break;
        // A drawing command that comes before any M starts from the box's top-left corner (0, 0).
        case 'L': if (!open) path.M(0, 0), open = true; path.L(X(0), Y(1)); break;
        case 'C': if (!open) path.M(0, 0), open = true; path.C(X(0), Y(1), X(2), Y(3), X(4), Y(5)); break;
        case 'Q': if (!open) path.M(0, 0), open = true; path.Q(X(0), Y(1), X(2), Y(3)); break;
        case 'A':
          if (!open) path.M(0, 0), open = true;
          // Radii scale with the box while angles are used as given; with fewer than four values
          // the arc is skipped.
          if (v.size() >= 4) path.arcTo(v[0] * sx, v[1] * sy, v[2], v[3]);
          break;
        // A Z before any move is dropped; after a Z the path stays open and continues from the
        // subpath start.
        case 'Z': if (open) path.Z(); break;
        default: break;
      }
    }
    // As with presets, the first path with a valid start supplies both line ends.
    if (!result.start.valid && path.start().valid) {
      result.start = path.start();
      result.end = path.end();
    }
  }
  return result;
}

}  // namespace orvane::slides
