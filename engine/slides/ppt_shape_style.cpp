/*
 * Turns the OfficeArt property tables of a shape into style values the page can draw.
 * readProperties first splits a property record into simple values and complex blobs, each blob
 * kept as its offset and length in the stream. The other functions look each id up in the shape's
 * own properties, then in the defaults passed beside them, then in a built-in fallback, so a shape
 * inherits whatever it leaves unset. Colours resolve through the scheme; fills of shade types 4 to
 * 8 become sorted linear or radial stop lists. Line, crop and geometry codes map to preset names,
 * and the stored adjust values become adjustments on a 100000 scale.
 */
#include "slides/ppt_shape_style.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane::slides::ppt {
namespace {

// Fill, line and geometry property ids.
constexpr uint16_t kCropTop = 0x100, kCropBottom = 0x101, kCropLeft = 0x102, kCropRight = 0x103;
constexpr uint16_t kAdjustValue = 0x147;  // the first of eight
constexpr uint16_t kFillType = 0x180, kFillColor = 0x181, kFillOpacity = 0x182;
constexpr uint16_t kFillBackColor = 0x183, kFillBackOpacity = 0x184;
constexpr uint16_t kFillAngle = 0x18B, kFillFocus = 0x18C, kFillShadeColors = 0x197;
constexpr uint16_t kLineOpacity = 0x1C1, kLineWidth = 0x1CB, kLineDashing = 0x1CE;
constexpr uint16_t kLineStartArrow = 0x1D0, kLineEndArrow = 0x1D1;
constexpr uint16_t kLineStartArrowWidth = 0x1D2, kLineStartArrowLength = 0x1D3;
constexpr uint16_t kLineEndArrowWidth = 0x1D4, kLineEndArrowLength = 0x1D5;
constexpr uint16_t kLineJoin = 0x1D6, kLineCap = 0x1D7;

// A preset colour list with more entries than this is not read; shadeRamp falls back to the fill's
// two colours instead.
constexpr std::size_t kMaxShadeColors = 64;
// 914400 EMU make an inch, so this caps a line at four inches.
constexpr double kMaxLineWidth = 914400.0 * 4;  // EMU

// The shape's own value wins, then the defaults' value, then `fallback`.
uint32_t valueOf(const Properties& props, const Properties& defaults, uint16_t id,
                 uint32_t fallback) {
  return props.get(id, defaults.get(id, fallback));
}

// A 16.16 fixed value clamped to [0, 1]: 0x8000 gives 0.5, and 0x10000 or more gives 1.
double fraction(uint32_t fixed) { return std::clamp(fixedValue(fixed), 0.0, 1.0); }

// Codes past the end of the list give "" instead of reading beyond it.
const char* pick(uint32_t index, std::initializer_list<const char*> names) {
  return index < names.size() ? names.begin()[index] : "";
}

// The colours of a shade from its first colour (0) to its back colour (1): the two
// colours, or the preset's colour list.
std::vector<GradientStop> shadeRamp(const Stream& s, const Properties& props,
                                    const Properties& defaults, const Scheme& scheme) {
  std::vector<GradientStop> ramp;
  // The complex array holds a count at +0 and an element size at +4, with entries from +6. Each
  // entry is 8 bytes: a colour, then a 16.16 position. For example, count 3 needs 6 + 24 = 30
  // bytes within `length`.
  if (auto list = props.complex.find(kFillShadeColors); list != props.complex.end()) {
    const auto [at, length] = list->second;
    const uint16_t count = s.u16(at), size = s.u16(at + 4);
    if (size == 8 && count >= 2 && count <= kMaxShadeColors && 6 + 8ull * count <= length) {
      for (uint16_t i = 0; i < count; ++i) {
        const auto color = colorRef(s.u32(at + 6 + 8ull * i), scheme);
        // One colour that cannot be resolved (a system colour or an out-of-range scheme index)
        // drops the whole gradient, not just that stop.
        if (!color) return {};
        // Preset list entries carry no opacity, so each is fully opaque.
        ramp.push_back({fraction(s.u32(at + 10 + 8ull * i)), *color, 1});
      }
      return ramp;
    }
  }
  // Both colours default to white, and both opacities default to 0x10000, which is fully opaque.
  const auto first = colorRef(valueOf(props, defaults, kFillColor, 0xFFFFFF), scheme);
  const auto back = colorRef(valueOf(props, defaults, kFillBackColor, 0xFFFFFF), scheme);
  if (!first || !back) return {};
  ramp.push_back({0, *first, fraction(valueOf(props, defaults, kFillOpacity, 0x10000))});
  ramp.push_back({1, *back, fraction(valueOf(props, defaults, kFillBackOpacity, 0x10000))});
  return ramp;
}

}  // namespace

// The record's instance is the count of 6-byte table entries. Complex data follows the table in
// entry order, so for a body at 100 with two entries the table spans 100–112 and the first blob
// starts at 112. Values already in `into` are overwritten id by id, so reading a second record
// merges over the first.
void readProperties(const Stream& s, const PptRecord& r, Properties& into) {
  const uint64_t count = r.inst;
  uint64_t complexAt = r.body + 6 * count;
  // Stops early when the table itself is cut short by the record's end.
  for (uint64_t i = 0; i < count && r.body + 6 * (i + 1) <= r.end(); ++i) {
    const uint16_t word = s.u16(r.body + 6 * i);
    const uint32_t value = s.u32(r.body + 6 * i + 2);
    // The mask keeps the low 14 bits as the id; bit 15 marks complex data, and bit 14 is dropped.
    const uint16_t id = word & 0x3FFF;
    if (word & 0x8000) {  // complex: `value` bytes of data follow the table
      // The check is written as a subtraction so that `complexAt + value` cannot overflow. An
      // out-of-range blob is skipped, but `complexAt` still advances so the blobs after it keep
      // their offsets.
      if (complexAt <= r.end() && value <= r.end() - complexAt)
        into.complex[id] = {complexAt, value};
      complexAt += value;
    } else {
      into.values[id] = value;
    }
  }
}

// The low three bytes are red, green and blue, and the top byte holds flags. With 0x08 set, the
// red byte indexes the scheme: 0x08000002 gives scheme[2].
std::optional<std::string> colorRef(uint32_t value, const Scheme& scheme) {
  const uint8_t r = value & 0xFF, g = (value >> 8) & 0xFF, b = (value >> 16) & 0xFF;
  const uint8_t flags = value >> 24;
  if (flags & 0x08) return r < scheme.size() ? std::optional(scheme[r]) : std::nullopt;
  if (flags & 0x10) return std::nullopt;  // a system colour index: not known here
  return hexColor(r, g, b);
}

// Signed 16.16 fixed point: 0x00018000 gives 1.5, and 0xFFFF0000 gives −1.0.
double fixedValue(uint32_t value) { return static_cast<int32_t>(value) / 65536.0; }

std::optional<Paint> gradientOf(const Stream& s, const Properties& props,
                                const Properties& defaults, const Scheme& scheme) {
  // Only fill types 4 to 8 are shades; any other type returns nullopt and leaves the fill to the
  // caller.
  const uint32_t type = valueOf(props, defaults, kFillType, 0);
  if (type < 4 || type > 8) return std::nullopt;
  std::vector<GradientStop> ramp = shadeRamp(s, props, defaults, scheme);
  if (ramp.empty()) return std::nullopt;
  // The focus is where the first colour stands along the shade (in percent); the back
  // colour lies at both ends of it. A negative focus swaps the colours.
  int32_t focus =
      std::clamp(static_cast<int32_t>(valueOf(props, defaults, kFillFocus, 0)), -100, 100);
  // The colours are reversed and their positions mirrored, so a ramp of A at 0 and B at 1 becomes
  // B at 0 and A at 1, and the focus is then treated as positive.
  if (focus < 0) {
    focus = -focus;
    std::reverse(ramp.begin(), ramp.end());
    for (auto& stop : ramp) stop.pos = 1 - stop.pos;
  }
  // Take colours A at 0 and B at 1 with focus 50 (f = 0.5). The first loop places A at 0.5 and B
  // at 1, and the second places A at 0.5 and B at 0, which gives B–A–B. With focus 0 only the
  // first loop runs (A at 0, B at 1). With focus 100 only the second runs (A at 1, B at 0).
  const double f = focus / 100.0;
  Paint paint;
  if (f < 1) {
    for (const auto& stop : ramp)
      paint.stops.push_back({f + (1 - f) * stop.pos, stop.color, stop.alpha});
  }
  if (f > 0) {
    for (const auto& stop : ramp) paint.stops.push_back({f - f * stop.pos, stop.color, stop.alpha});
  }
  if (type == 4 || type == 7) {
    // The stored angle turns the shade counter-clockwise from top-to-bottom.
    const double angle = fixedValue(valueOf(props, defaults, kFillAngle, 0));
    paint.kind = "linear";
    // The angle is normalised into [0, 360): a stored 0 gives 90, a stored 90 gives 0, and a
    // stored −90 gives 180. A non-finite angle falls back to 90.
    paint.angle = std::isfinite(angle) ? std::fmod(std::fmod(90 - angle, 360) + 360, 360) : 90;
  } else {
    // Shades from the centre or following the shape: the shade starts at the edge.
    paint.kind = "radial";
    // Positions are flipped before the sort, so the sort below puts the edge colour first.
    for (auto& stop : paint.stops) stop.pos = 1 - stop.pos;
  }
  // A stable sort keeps stops that share a position, such as the two copies at the focus, in the
  // order they were added.
  std::stable_sort(paint.stops.begin(), paint.stops.end(),
                   [](const GradientStop& a, const GradientStop& b) { return a.pos < b.pos; });
  return paint;
}

LineStyle lineOf(const Properties& props, const Properties& defaults, const std::string& color) {
  LineStyle line;
  line.color = color;
  // The default of 9525 EMU is three quarters of a point.
  line.width = std::min<double>(valueOf(props, defaults, kLineWidth, 9525), kMaxLineWidth);
  line.alpha = fraction(valueOf(props, defaults, kLineOpacity, 0x10000));
  // Codes 0 to 10 name the dash presets; 0 and any other code give "", a solid line.
  line.dash = pick(valueOf(props, defaults, kLineDashing, 0),
                   {"", "sysDash", "sysDot", "sysDashDot", "sysDashDotDot", "dot", "dash", "lgDash",
                    "dashDot", "lgDashDot", "lgDashDotDot"});
  const std::initializer_list<const char*> kEnds = {"",        "triangle", "stealth",
                                                    "diamond", "oval",     "arrow"};
  const std::initializer_list<const char*> kSizes = {"sm", "med", "lg"};
  line.head = pick(valueOf(props, defaults, kLineStartArrow, 0), kEnds);
  line.tail = pick(valueOf(props, defaults, kLineEndArrow, 0), kEnds);
  // Arrow sizes default to code 1, "med"; codes past 2 give "".
  line.headW = pick(valueOf(props, defaults, kLineStartArrowWidth, 1), kSizes);
  line.headLen = pick(valueOf(props, defaults, kLineStartArrowLength, 1), kSizes);
  line.tailW = pick(valueOf(props, defaults, kLineEndArrowWidth, 1), kSizes);
  line.tailLen = pick(valueOf(props, defaults, kLineEndArrowLength, 1), kSizes);
  // The join defaults to code 2, round, and the cap defaults to code 2, flat.
  line.join = pick(valueOf(props, defaults, kLineJoin, 2), {"bevel", "miter", "round"});
  line.cap = pick(valueOf(props, defaults, kLineCap, 2), {"rnd", "sq", "flat"});
  return line;
}

std::optional<Crop> cropOf(const Properties& props) {
  auto side = [&](uint16_t id) {
    // Each side is a 16.16 fraction of the picture clamped to [−1, 1]; negative values are kept,
    // not dropped.
    const double v = fixedValue(props.get(id, 0));
    return std::clamp(v, -1.0, 1.0);
  };
  Crop crop{side(kCropLeft), side(kCropTop), side(kCropRight), side(kCropBottom)};
  // A picture with no crop on any side gets nullopt rather than an all-zero crop.
  if (crop.l == 0 && crop.t == 0 && crop.r == 0 && crop.b == 0) return std::nullopt;
  // A crop that leaves nothing (or next to nothing) is ignored rather than drawn empty.
  if (crop.l + crop.r > 0.99 || crop.t + crop.b > 0.99) return std::nullopt;
  return crop;
}

// Stored adjust values are in 21600ths; the results are on a 100000 scale. The map is empty for
// unknown types, or for a width or height that is not finite and positive.
std::map<std::string, double> presetAdjustments(uint16_t shapeType, const Properties& props,
                                                double w, double h) {
  std::map<std::string, double> out;
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return out;
  const double ss = std::min(w, h);
  auto a = [&](int i, double fallback) {
    auto v = props.get(static_cast<uint16_t>(kAdjustValue + i));
    // Adjust values are signed, so they pass through int32_t; an unset value uses the shape type's
    // fallback.
    return v ? static_cast<double>(static_cast<int32_t>(*v)) : fallback;
  };
  constexpr double k = 21600, full = 100000;
  // A length along the width or the height as a share of the shorter side.
  const double alongW = w / ss * full / k, alongH = h / ss * full / k;
  switch (shapeType) {
    case 2:  // rounded rectangle: the corner
      // The default 3600 gives 3600 / 21600 × 100000 ≈ 16667.
      out["adj"] = a(0, 3600) / k * full;
      break;
    case 5:  // isosceles triangle: the apex across the width
      out["adj"] = a(0, 10800) / k * full;
      break;
    case 7:  // parallelogram, trapezoid, hexagon: the slant along the width
    case 8:
    case 9:
      out["adj"] = a(0, 5400) * alongW;
      break;
    case 10:  // octagon, plus, cube, donut, bevel: an inset of the shorter side
      out["adj"] = a(0, 6326) / k * full;
      break;
    case 11:
    case 16:
    case 23:
      out["adj"] = a(0, 5400) / k * full;
      break;
    case 84:
      out["adj"] = a(0, 2700) / k * full;
      break;
    case 21:  // plaque
      out["adj"] = a(0, 3600) / k * full;
      break;
    case 22:  // can: the top's height
      out["adj"] = a(0, 5400) * alongH;
      break;
    case 15:  // home plate, chevron: where the point starts
    case 55:
      // The stored value is where the point starts, so the output is the point's length: 16200 on
      // a square gives 5400 × 100000 / 21600 = 25000.
      out["adj"] = (k - a(0, 16200)) * alongW;
      break;
    case 65:  // folded corner
      out["adj"] = (k - a(0, 18900)) / k * full;
      break;
    case 13:  // right arrow: where the head starts, the shaft's top
      // The shaft thickness is whatever the two insets leave: a(1) = 5400 gives (21600 − 10800) /
      // 21600 × 100000 = 50000.
      out["adj1"] = (k - 2 * a(1, 5400)) / k * full;
      out["adj2"] = (k - a(0, 16200)) * alongW;
      break;
    case 66:  // left arrow
      out["adj1"] = (k - 2 * a(1, 5400)) / k * full;
      out["adj2"] = a(0, 5400) * alongW;
      break;
    case 68:  // up arrow: where the head ends, the shaft's left
      out["adj1"] = (k - 2 * a(1, 5400)) / k * full;
      out["adj2"] = a(0, 5400) * alongH;
      break;
    case 67:  // down arrow
      out["adj1"] = (k - 2 * a(1, 5400)) / k * full;
      out["adj2"] = (k - a(0, 16200)) * alongH;
      break;
    case 69:  // left-right arrow: the heads' length, the shaft's top
      out["adj1"] = (k - 2 * a(1, 5400)) / k * full;
      out["adj2"] = a(0, 4320) * alongW;
      break;
    case 70:  // up-down arrow: the shaft's left, the heads' length
      out["adj1"] = (k - 2 * a(0, 5400)) / k * full;
      out["adj2"] = a(1, 4320) * alongH;
      break;
    case 61:  // callouts: where the wedge points, from the centre
    case 62:
    case 63:
      // The stored tip position is measured from the shape's corner, so half of 21600 is
      // subtracted: 1350 gives (1350 − 10800) / 21600 × 100000 = −43750.
      out["adj1"] = (a(0, 1350) - k / 2) / k * full;
      out["adj2"] = (a(1, 25920) - k / 2) / k * full;
      break;
    case 187:  // stars: the inner radius as a share of the outer
      // An inset of 8100 leaves (10800 − 8100) / 10800 of the outer radius, halved onto the 50000
      // scale: 12500.
      out["adj"] = (k / 2 - a(0, 8100)) / (k / 2) * full / 2;
      break;
    case 58:
    case 59:
    case 60:
    case 92:
      out["adj"] = (k / 2 - a(0, shapeType == 58 ? 2538 : 2700)) / (k / 2) * full / 2;
      break;
    default:
      break;
  }
  // Entries that are not finite are erased so that none reach the output.
  for (auto it = out.begin(); it != out.end();) {
    it = std::isfinite(it->second) ? std::next(it) : out.erase(it);
  }
  return out;
}

// Types missing from the table give "", leaving the choice of geometry to the caller.
std::string presetOfShapeType(uint16_t t) {
  static const std::map<uint16_t, const char*> kPresets = {{2, "roundRect"},
                                                           {3, "ellipse"},
                                                           {4, "diamond"},
                                                           {5, "triangle"},
                                                           {6, "rtTriangle"},
                                                           {7, "parallelogram"},
                                                           {8, "trapezoid"},
                                                           {9, "hexagon"},
                                                           {10, "octagon"},
                                                           {11, "plus"},
                                                           {12, "star5"},
                                                           {13, "rightArrow"},
                                                           {15, "homePlate"},
                                                           {16, "cube"},
                                                           {19, "arc"},
                                                           {20, "line"},
                                                           {21, "plaque"},
                                                           {22, "can"},
                                                           {23, "donut"},
                                                           {32, "straightConnector1"},
                                                           {33, "bentConnector2"},
                                                           {34, "bentConnector3"},
                                                           {37, "curvedConnector3"},
                                                           {55, "chevron"},
                                                           {56, "pentagon"},
                                                           {58, "star8"},
                                                           {59, "star16"},
                                                           {60, "star32"},
                                                           {61, "wedgeRectCallout"},
                                                           {62, "wedgeRoundRectCallout"},
                                                           {63, "wedgeEllipseCallout"},
                                                           {64, "wave"},
                                                           {65, "foldedCorner"},
                                                           {66, "leftArrow"},
                                                           {67, "downArrow"},
                                                           {68, "upArrow"},
                                                           {69, "leftRightArrow"},
                                                           {70, "upDownArrow"},
                                                           {71, "irregularSeal1"},
                                                           {72, "irregularSeal2"},
                                                           {73, "lightningBolt"},
                                                           {74, "heart"},
                                                           {76, "quadArrow"},
                                                           {84, "bevel"},
                                                           {85, "leftBracket"},
                                                           {86, "rightBracket"},
                                                           {87, "leftBrace"},
                                                           {88, "rightBrace"},
                                                           {92, "star24"},
                                                           {96, "smileyFace"},
                                                           {109, "flowChartProcess"},
                                                           {110, "flowChartDecision"},
                                                           {111, "flowChartInputOutput"},
                                                           {112, "flowChartPredefinedProcess"},
                                                           {114, "flowChartDocument"},
                                                           {116, "flowChartTerminator"},
                                                           {120, "flowChartConnector"},
                                                           {183, "sun"},
                                                           {184, "moon"},
                                                           {187, "star4"},
                                                           {188, "doubleWave"}};
  auto it = kPresets.find(t);
  return it == kPresets.end() ? "" : it->second;
}

}  // namespace orvane::slides::ppt
