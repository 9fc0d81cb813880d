#include "slides/ppt_drawing.h"

#include <algorithm>
#include <cmath>

#include "slides/ppt_pictures.h"
#include "slides/ppt_shape_style.h"
#include "slides/ppt_text_format.h"
#include "text/text_codec.h"
#include "word/symbol_fonts.h"

namespace orvane::slides::ppt {
namespace {

// Presentation records.
constexpr uint16_t kSlideAtom = 1007;
constexpr uint16_t kMainMaster = 1016;
constexpr uint16_t kSlide = 1006;
constexpr uint16_t kEnvironment = 1010;
constexpr uint16_t kPPDrawingGroup = 1035;
constexpr uint16_t kPPDrawing = 1036;
constexpr uint16_t kColorScheme = 2032;
constexpr uint16_t kFontCollection = 2005;
constexpr uint16_t kPlaceholderAtom = 3011;
constexpr uint16_t kOutlineTextRefAtom = 3998;
constexpr uint16_t kTextHeaderAtom = 3999;
constexpr uint16_t kStyleTextPropAtom = 4001;
constexpr uint16_t kTxMasterStyleAtom = 4003;
constexpr uint16_t kSlideListWithText = 4080;
constexpr uint16_t kSlidePersistAtom = 1011;
// OfficeArt records.
constexpr uint16_t kDggContainer = 0xF000;
constexpr uint16_t kBStoreContainer = 0xF001;
constexpr uint16_t kDgContainer = 0xF002;
constexpr uint16_t kSpgrContainer = 0xF003;
constexpr uint16_t kSpContainer = 0xF004;
constexpr uint16_t kFBSE = 0xF007;
constexpr uint16_t kFSPGR = 0xF009;
constexpr uint16_t kFSP = 0xF00A;
constexpr uint16_t kFOPT = 0xF00B;
constexpr uint16_t kClientTextbox = 0xF00D;
constexpr uint16_t kChildAnchor = 0xF00F;
constexpr uint16_t kClientAnchor = 0xF010;
constexpr uint16_t kClientData = 0xF011;
constexpr uint16_t kTertiaryFOPT = 0xF122;

// FSP flags.
constexpr uint32_t kFspGroup = 0x1, kFspPatriarch = 0x4, kFspDeleted = 0x8;
constexpr uint32_t kFspFlipH = 0x40, kFspFlipV = 0x80, kFspBackground = 0x400;

constexpr int kMaxGroupDepth = 16;
constexpr double kEmuPerMasterUnit = 12700.0 / 8;  // master units are 1/576 inch
// Bounds on what one file may make us build.
constexpr std::size_t kMaxShapesPerDrawing = 20000;
// Every slide holds a copy of its master's decorations: bounded per deck.
constexpr std::size_t kMaxShapesPerDeck = 200000;

std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) text::appendUtf8(out, c);
  return out;
}

// ---- Geometry ----------------------------------------------------------------------

// From a group's coordinate space to slide EMU: an affine map of points, with what it
// does to the shapes inside it: how it scales their sides, turns and mirrors them.
struct Transform {
  // x' = a x + b y + e, y' = c x + d y + f
  double a = kEmuPerMasterUnit, b = 0, c = 0, d = kEmuPerMasterUnit, e = 0, f = 0;
  double sx = kEmuPerMasterUnit, sy = kEmuPerMasterUnit;  // lengths along a shape's sides
  double rotation = 0;                                    // degrees clockwise
  bool flipH = false, flipV = false;
  double x(double px, double py) const { return a * px + b * py + e; }
  double y(double px, double py) const { return c * px + d * py + f; }
  bool mirrors() const { return flipH != flipV; }
  // A turn of `degrees` inside this space as seen on the slide: a mirrored space turns
  // the other way.
  double turn(double degrees) const { return rotation + (mirrors() ? -degrees : degrees); }
};

int32_t i32(const Stream& s, uint64_t at) { return static_cast<int32_t>(s.u32(at)); }
int16_t i16(const Stream& s, uint64_t at) { return static_cast<int16_t>(s.u16(at)); }

struct Rect {
  double l = 0, t = 0, r = 0, b = 0;
};

// The anchor of a shape in its parent's space: a child anchor (inside a group) or the
// client anchor (master units; 8 bytes of 16-bit values or 16 of 32-bit).
std::optional<Rect> anchorOf(const Stream& s, const std::vector<PptRecord>& records) {
  for (const PptRecord& r : records) {
    if (r.type == kChildAnchor && r.len >= 16) {
      return Rect{double(i32(s, r.body)), double(i32(s, r.body + 4)), double(i32(s, r.body + 8)),
                  double(i32(s, r.body + 12))};
    }
    if (r.type == kClientAnchor && r.len >= 16) {
      return Rect{double(i32(s, r.body + 4)), double(i32(s, r.body)), double(i32(s, r.body + 8)),
                  double(i32(s, r.body + 12))};
    }
    if (r.type == kClientAnchor && r.len >= 8) {  // top, left, right, bottom
      return Rect{double(i16(s, r.body + 2)), double(i16(s, r.body)), double(i16(s, r.body + 4)),
                  double(i16(s, r.body + 6))};
    }
  }
  return std::nullopt;
}

// A shape turned by about a quarter (45°-135°, 225°-315°) is anchored by the box it
// covers when turned: its own box has the anchor's sides swapped about the same centre.
Rect unturnedBox(Rect r, double rotation) {
  const double turn = std::fmod(std::fmod(rotation, 360) + 360, 360);
  if ((turn >= 45 && turn < 135) || (turn >= 225 && turn < 315)) {
    const double cx = (r.l + r.r) / 2, cy = (r.t + r.b) / 2;
    const double hw = std::abs(r.r - r.l) / 2, hh = std::abs(r.b - r.t) / 2;
    r = {cx - hh, cy - hw, cx + hh, cy + hw};
  }
  return r;
}

// What a shape container says: its type and flags, its properties, anchor, text box,
// group space, and whether it is a placeholder.
struct ShapeInfo {
  uint16_t type = 0;
  uint32_t flags = 0;
  Properties props;
  std::optional<Rect> anchor;
  std::optional<Rect> groupSpace;
  std::optional<PptRecord> textbox;
  bool placeholder = false;
  double rotation() const { return fixedValue(props.get(0x0004, 0)); }
};

ShapeInfo readShapeInfo(const Stream& s, const PptRecord& sp) {
  ShapeInfo info;
  const auto records = listRecords(s, sp.body, sp.end());
  for (const PptRecord& r : records) {
    if (r.type == kFSP && r.len >= 8) {
      info.type = r.inst;
      info.flags = s.u32(r.body + 4);
    } else if (r.type == kFOPT || r.type == kTertiaryFOPT) {
      readProperties(s, r, info.props);
    } else if (r.type == kClientTextbox) {
      info.textbox = r;
    } else if (r.type == kFSPGR && r.len >= 16) {
      info.groupSpace = Rect{double(i32(s, r.body)), double(i32(s, r.body + 4)),
                             double(i32(s, r.body + 8)), double(i32(s, r.body + 12))};
    } else if (r.type == kClientData) {
      for (const PptRecord& c : listRecords(s, r.body, r.end())) {
        if (c.type == kPlaceholderAtom) info.placeholder = true;
      }
    }
  }
  info.anchor = anchorOf(s, records);
  return info;
}

// The space of a group's children: its group space fitted to its anchor in the parent's
// space, then mirrored and turned about the anchor's centre as the group is.
Transform groupTransform(const Transform& parent, const ShapeInfo& group) {
  if (!group.anchor || !group.groupSpace) return parent;
  const Rect& space = *group.groupSpace;
  const Rect anchor = unturnedBox(*group.anchor, group.rotation());
  const double w = space.r - space.l, h = space.b - space.t;
  const double kx = w != 0 ? (anchor.r - anchor.l) / w : 1;
  const double ky = h != 0 ? (anchor.b - anchor.t) / h : 1;
  const bool flipH = (group.flags & kFspFlipH) != 0, flipV = (group.flags & kFspFlipV) != 0;
  const double theta = group.rotation() * 3.14159265358979323846 / 180;
  const double fx = flipH ? -1 : 1, fy = flipV ? -1 : 1;
  // M = R(θ)·F, the local map p ↦ C + M·(S·p + t − C).
  const double m00 = std::cos(theta) * fx, m01 = -std::sin(theta) * fy;
  const double m10 = std::sin(theta) * fx, m11 = std::cos(theta) * fy;
  const double cx = (anchor.l + anchor.r) / 2, cy = (anchor.t + anchor.b) / 2;
  const double tx = anchor.l - space.l * kx - cx, ty = anchor.t - space.t * ky - cy;
  const double la = m00 * kx, lb = m01 * ky, lc = m10 * kx, ld = m11 * ky;
  const double le = cx + m00 * tx + m01 * ty, lf = cy + m10 * tx + m11 * ty;
  Transform inner;
  inner.a = parent.a * la + parent.b * lc;
  inner.b = parent.a * lb + parent.b * ld;
  inner.c = parent.c * la + parent.d * lc;
  inner.d = parent.c * lb + parent.d * ld;
  inner.e = parent.a * le + parent.b * lf + parent.e;
  inner.f = parent.c * le + parent.d * lf + parent.f;
  inner.sx = parent.sx * std::abs(kx);
  inner.sy = parent.sy * std::abs(ky);
  inner.rotation = parent.turn(group.rotation());
  inner.flipH = parent.flipH != flipH;
  inner.flipV = parent.flipV != flipV;
  for (double v : {inner.a, inner.b, inner.c, inner.d, inner.e, inner.f, inner.sx, inner.sy}) {
    if (!std::isfinite(v)) return parent;
  }
  return inner;
}

}  // namespace

struct DrawingReader::Impl {
  const Stream& s;
  const std::map<uint32_t, uint64_t>& persist;
  PictureStore pictures;
  Properties defaults;                      // the drawing group's default properties
  MasterStyles environmentStyles;           // "other" and friends from the document
  FontList fonts;                           // the document's typefaces by index
  std::map<uint32_t, uint64_t> masterOfId;  // master slide id → stream offset
  struct Master {
    Scheme scheme = kDefaultScheme;
    MasterStyles styles;
    LegacyDrawing drawing;  // background and decorations
  };
  std::map<uint64_t, Master> masters;
  std::size_t shapeCount = 0;
  std::size_t deckShapes = 0;

  Impl(const Stream& stream, const std::map<uint32_t, uint64_t>& p,
       const std::vector<uint8_t>* pics)
      : s(stream), persist(p), pictures(stream, pics) {}

  // The drawing group: default shape properties and the picture store.
  void readDrawingGroup(const PptRecord& group) {
    for (const PptRecord& dgg : listRecords(s, group.body, group.end())) {
      if (dgg.type != kDggContainer) continue;
      for (const PptRecord& r : listRecords(s, dgg.body, dgg.end())) {
        if (r.type == kFOPT) readProperties(s, r, defaults);
        if (r.type != kBStoreContainer) continue;
        for (const PptRecord& b : listRecords(s, r.body, r.end())) {
          if (b.type == kFBSE) pictures.addBlip(b);
        }
      }
    }
  }

  // ---- Masters ----
  static Scheme schemeOf(const Stream& s, const PptRecord& container) {
    Scheme scheme = kDefaultScheme;
    for (const PptRecord& r : listRecords(s, container.body, container.end())) {
      if (r.type == kColorScheme && r.inst == 1 && r.len >= 32) {
        for (int i = 0; i < 8; ++i) {
          const uint64_t at = r.body + 4ull * i;
          scheme[i] = hexColor(s.u8(at), s.u8(at + 1), s.u8(at + 2));
        }
      }
    }
    return scheme;
  }

  const Master* master(uint32_t masterId) {
    auto id = masterOfId.find(masterId);
    if (id == masterOfId.end()) return nullptr;
    auto done = masters.find(id->second);
    if (done != masters.end()) return &done->second;
    Master& m = masters[id->second];  // placed before reading: a loop finds it empty
    const PptRecord r = s.header(id->second);
    m.scheme = schemeOf(s, r);
    m.styles = environmentStyles;
    for (const PptRecord& c : listRecords(s, r.body, r.end())) {
      if (c.type == kTxMasterStyleAtom) readMasterStyle(s, c, m.scheme, fonts, m.styles);
    }
    m.drawing = readDrawing(r, m.scheme, m.styles, {}, true);
    return &m;
  }

  // ---- Drawings ----
  LegacyDrawing readDrawing(const PptRecord& container, const Scheme& scheme,
                            const MasterStyles& styles, const std::vector<OutlineText>& outline,
                            bool isMaster) {
    LegacyDrawing drawing;
    drawing.bgColor = scheme[0];
    for (const PptRecord& pp : listRecords(s, container.body, container.end())) {
      if (pp.type != kPPDrawing) continue;
      for (const PptRecord& dg : listRecords(s, pp.body, pp.end())) {
        if (dg.type != kDgContainer) continue;
        for (const PptRecord& r : listRecords(s, dg.body, dg.end())) {
          if (r.type == kSpgrContainer) {
            readGroup(r, Transform{}, 0, scheme, styles, outline, isMaster, drawing);
          } else if (r.type == kSpContainer) {
            readBackground(r, scheme, drawing);
          }
        }
      }
    }
    return drawing;
  }

  void readBackground(const PptRecord& sp, const Scheme& scheme, LegacyDrawing& drawing) {
    const ShapeInfo info = readShapeInfo(s, sp);
    if (!(info.flags & kFspBackground)) return;
    const Properties& props = info.props;
    if (props.flag(0x1BF, 4).value_or(defaults.flag(0x1BF, 4).value_or(true)) == false) return;
    const uint32_t type = props.get(0x180, defaults.get(0x180, 0));
    const auto color = colorRef(props.get(0x181, defaults.get(0x181, 0xFFFFFF)), scheme);
    if (color && (type == 0 || (type >= 4 && type <= 8))) drawing.bgColor = *color;
    drawing.bgPaint = gradientOf(s, props, defaults, scheme);
  }

  // The shapes of a group container; the first child is the group's own shape.
  void readGroup(const PptRecord& group, const Transform& parent, int depth, const Scheme& scheme,
                 const MasterStyles& styles, const std::vector<OutlineText>& outline, bool isMaster,
                 LegacyDrawing& drawing) {
    if (depth > kMaxGroupDepth) return;
    Transform inner = parent;
    bool first = true;
    for (const PptRecord& r : listRecords(s, group.body, group.end())) {
      if (first && r.type == kSpContainer) {
        first = false;
        inner = groupTransform(parent, readShapeInfo(s, r));
        continue;
      }
      first = false;
      if (r.type == kSpgrContainer) {
        readGroup(r, inner, depth + 1, scheme, styles, outline, isMaster, drawing);
      } else if (r.type == kSpContainer) {
        readShape(r, inner, scheme, styles, outline, isMaster, drawing);
      }
    }
  }

  void readShape(const PptRecord& sp, const Transform& t, const Scheme& scheme,
                 const MasterStyles& styles, const std::vector<OutlineText>& outline, bool isMaster,
                 LegacyDrawing& drawing) {
    if (++shapeCount > kMaxShapesPerDrawing) return;
    const ShapeInfo info = readShapeInfo(s, sp);
    const uint16_t shapeType = info.type;
    const Properties& props = info.props;
    if (info.flags & (kFspDeleted | kFspPatriarch | kFspGroup | kFspBackground)) return;
    // A master's placeholders only say where slide texts go; they are not drawn.
    if (isMaster && info.placeholder) return;
    if (!info.anchor) return;

    LegacyShape shape;
    // The box about its centre in slide space, whichever way round the anchor and the
    // groups give its corners.
    const Rect box = unturnedBox(*info.anchor, info.rotation());
    const double cx = (box.l + box.r) / 2, cy = (box.t + box.b) / 2;
    shape.cx = std::abs(box.r - box.l) * t.sx;
    shape.cy = std::abs(box.b - box.t) * t.sy;
    shape.x = t.x(cx, cy) - shape.cx / 2;
    shape.y = t.y(cx, cy) - shape.cy / 2;
    if (!std::isfinite(shape.x) || !std::isfinite(shape.y) || !std::isfinite(shape.cx) ||
        !std::isfinite(shape.cy)) {
      return;
    }
    shape.flipH = ((info.flags & kFspFlipH) != 0) != t.flipH;
    shape.flipV = ((info.flags & kFspFlipV) != 0) != t.flipV;
    shape.rotation = std::fmod(t.turn(info.rotation()), 360);
    shape.geometry = presetOfShapeType(shapeType);
    // The legacy trapezoid stands on its short side: the preset's upside down.
    if (shapeType == 8) shape.flipV = !shape.flipV;
    shape.adjust = presetAdjustments(shapeType, props, shape.cx, shape.cy);
    shape.wordArt = shapeType >= 136 && shapeType <= 175;

    // Fill and line: the shape's own properties over the drawing group's defaults. Text
    // boxes and picture frames are unfilled and unlined unless they say otherwise.
    const bool frame = shapeType == 202 || shapeType == 75 || shape.wordArt;
    auto filled = props.flag(0x1BF, 4);
    if (!filled) filled = frame ? std::optional(false) : defaults.flag(0x1BF, 4);
    auto lined = props.flag(0x1FF, 3);
    if (!lined) lined = frame ? std::optional(false) : defaults.flag(0x1FF, 3);
    const uint32_t fillType = props.get(0x180, defaults.get(0x180, 0));
    if (filled.value_or(true)) {
      if (fillType == 3 || fillType == 2) {  // picture or texture
        if (auto blip = props.get(0x186)) shape.img = pictures.copy(*blip);
      } else if (fillType == 9) {
        shape.fill = drawing.bgColor;
      } else {
        shape.fill = colorRef(props.get(0x181, defaults.get(0x181, 0xFFFFFF)), scheme);
        shape.fillAlpha = std::clamp(fixedValue(props.get(0x182, 0x10000)), 0.0, 1.0);
        shape.paint = gradientOf(s, props, defaults, scheme);
      }
    }
    if (lined.value_or(true) && shapeType != 202) {
      if (auto color = colorRef(props.get(0x1C0, defaults.get(0x1C0, 0)), scheme)) {
        shape.line = lineOf(props, defaults, *color);
      }
    }
    if (auto pib = props.get(0x104)) {
      shape.img = pictures.copy(*pib);
      shape.isPic = true;
      shape.notice = shape.img.empty() && pictures.undrawable(*pib);
    }
    if (!shape.img.empty()) shape.crop = cropOf(props);

    // Text box: insets, anchoring, wrapping, direction, then the text itself.
    shape.insetL = props.get(0x81, 91440);
    shape.insetT = props.get(0x82, 45720);
    shape.insetR = props.get(0x83, 91440);
    shape.insetB = props.get(0x84, 45720);
    shape.wrap = props.get(0x85, 0) != 2;
    const uint32_t anchorText = props.get(0x87, 0);
    shape.anchor = anchorText % 3 == 1 || anchorText == 7 ? "ctr" : anchorText % 3 == 2 ? "b" : "t";
    switch (props.get(0x88, 0)) {  // text flow
      case 1:  // top to bottom, East Asian characters upright
        shape.vertical = "eaVert";
        break;
      case 3:
      case 5:
        shape.vertical = "vert";
        break;
      case 2:
        shape.vertical = "vert270";
        break;
      default:
        break;
    }
    if (info.textbox) readText(*info.textbox, scheme, styles, outline, shape);
    if (shape.wordArt) readWordArt(props, scheme, shape);
    if (shape.isPic && shape.img.empty() && !shape.notice) return;
    drawing.shapes.push_back(std::move(shape));
  }

  // A text property (UTF-16 up to its first NUL) as code points.
  std::optional<std::u32string> complexText(const Properties& props, uint16_t id) const {
    auto text = props.complex.find(id);
    if (text == props.complex.end()) return std::nullopt;
    std::u32string chars;
    const auto [at, length] = text->second;
    for (uint64_t i = 0; i + 1 < length; i += 2) {
      const char32_t c = s.u16(at + i);
      if (c == 0) break;
      chars.push_back(c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    }
    return chars;
  }

  void readWordArt(const Properties& props, const Scheme& scheme, LegacyShape& shape) {
    const auto chars = complexText(props, 0xC0);
    if (!chars) return;
    LegacyParagraph p;
    p.align = "center";
    LegacyRun run;
    run.text = utf8(*chars);
    // Its typeface; the renderer vets it before it reaches a style.
    if (auto face = complexText(props, 0xC5); face && face->size() <= 64) run.font = utf8(*face);
    // WordArt fills its box: the text takes the box's height.
    run.size = static_cast<int>(std::clamp(shape.cy / 12700 * 0.8, 1.0, 400.0) * 100);
    if (shape.fill)
      run.color = *shape.fill;
    else if (auto c = colorRef(props.get(0x181, 0xFFFFFF), scheme))
      run.color = *c;
    run.bold = props.flag(0xFF, 5).value_or(false);
    p.runs.push_back(std::move(run));
    shape.paragraphs = {std::move(p)};
    shape.fill.reset();
    shape.paint.reset();
    shape.anchor = "ctr";
    shape.wrap = false;
  }

  void readText(const PptRecord& box, const Scheme& scheme, const MasterStyles& styles,
                const std::vector<OutlineText>& outline, LegacyShape& shape) {
    uint32_t kind = 4;
    std::optional<std::u32string> text;
    std::optional<PptRecord> style;
    for (const PptRecord& r : listRecords(s, box.body, box.end())) {
      if (r.type == kTextHeaderAtom && r.len >= 4) kind = s.u32(r.body);
      if (r.type == kTextCharsAtom || r.type == kTextBytesAtom) text = decodeAtom(s, r);
      if (r.type == kStyleTextPropAtom) style = r;
      if (r.type == kOutlineTextRefAtom && r.len >= 4) {
        const uint32_t index = s.u32(r.body);
        if (index < outline.size()) {
          kind = outline[index].kind;
          text = outline[index].text;
          style = outline[index].style;
        }
      }
    }
    if (!text) return;
    shape.paragraphs = paragraphs(*text, kind, style, scheme, styles);
  }

  // The text split into paragraphs at CR, each run formatted by the master's style for
  // its kind and level and the style record's runs over it.
  std::vector<LegacyParagraph> paragraphs(const std::u32string& text, uint32_t kind,
                                          const std::optional<PptRecord>& style,
                                          const Scheme& scheme, const MasterStyles& styles) {
    // Paragraph and character runs: (length, level, format).
    struct PfRun {
      uint64_t count;
      uint16_t level;
      ParagraphFormat f;
    };
    struct CfRun {
      uint64_t count;
      CharacterFormat f;
    };
    std::vector<PfRun> pfRuns;
    std::vector<CfRun> cfRuns;
    if (style) {
      uint64_t at = style->body;
      const uint64_t total = text.size() + 1;
      for (uint64_t covered = 0; covered < total && at + 6 <= style->end();) {
        PfRun r{s.u32(at), s.u16(at + 4), {}};
        at += 6;
        r.f = readParagraphFormat(s, at, scheme, fonts);
        if (at > style->end() || r.count == 0) break;
        covered += r.count;
        pfRuns.push_back(r);
      }
      for (uint64_t covered = 0; covered < total && at + 8 <= style->end();) {
        CfRun r{s.u32(at), {}};
        at += 4;
        r.f = readCharacterFormat(s, at, scheme, fonts);
        if (at > style->end() || r.count == 0) break;
        covered += r.count;
        cfRuns.push_back(r);
      }
    }
    auto levelStyle = [&](uint16_t level) {
      LevelStyle out;
      out.cf.size = 18;
      out.cf.color = scheme[1];
      const uint16_t base = baseStyleOf(kind);
      if (base == 0) out.cf.color = scheme[3];
      for (uint16_t type : {base, static_cast<uint16_t>(kind)}) {
        auto it = styles.find(type);
        if (it == styles.end()) continue;
        out.pf.overlay(it->second[std::min<uint16_t>(level, 4)].pf);
        out.cf.overlay(it->second[std::min<uint16_t>(level, 4)].cf);
        if (type == kind) break;
      }
      return out;
    };

    std::vector<LegacyParagraph> out;
    std::size_t pfIndex = 0, cfIndex = 0;
    uint64_t pfLeft = pfRuns.empty() ? UINT64_MAX : pfRuns[0].count;
    uint64_t cfLeft = cfRuns.empty() ? UINT64_MAX : cfRuns[0].count;
    LegacyParagraph paragraph;
    std::optional<LevelStyle> current;
    auto startParagraph = [&] {
      const PfRun* pf = pfIndex < pfRuns.size() ? &pfRuns[pfIndex] : nullptr;
      current = levelStyle(pf ? pf->level : 0);
      if (pf) current->pf.overlay(pf->f);
      const ParagraphFormat& format = current->pf;
      paragraph = {};
      paragraph.level = pf ? std::min<int>(pf->level, 4) : 0;
      paragraph.align = format.align.value_or("left");
      // The text starts at the left margin, the first line (and its bullet) at the indent.
      if (format.leftMargin || format.indent) {
        const double margin = format.leftMargin.value_or(0) * kEmuPerMasterUnit;
        paragraph.marginLeft = margin;
        paragraph.indent = format.indent.value_or(0) * kEmuPerMasterUnit - margin;
      }
      if (format.lineSpacing) paragraph.lineSpacing = spacingOf(*format.lineSpacing);
      if (format.spaceBefore) paragraph.spaceBefore = spacingOf(*format.spaceBefore);
      if (format.spaceAfter) paragraph.spaceAfter = spacingOf(*format.spaceAfter);
      if (format.hasBullet.value_or(false)) {
        const char32_t c = format.bulletChar.value_or(U'\x2022');
        const std::string font = format.bulletFont.value_or("");
        std::string bullet;
        const auto mapped = font.empty() ? std::nullopt : word::mapSymbolChar(font, c);
        if (mapped && *mapped != c && *mapped >= 0x20) {
          // Symbol-font bullets (Wingdings' ■ is "n") are shown by their Unicode character.
          text::appendUtf8(bullet, *mapped);
        } else {
          // Other private-use bullets are shown as the common round bullet.
          text::appendUtf8(bullet, (c >= 0xE000 && c <= 0xF8FF) || c < 0x20 ? U'\x2022' : c);
          paragraph.bulletFont = font;
        }
        paragraph.bullet = bullet;
        paragraph.bulletColor = format.bulletColor.value_or("");
        paragraph.bulletSize = format.bulletSize.value_or(100);
      }
    };
    auto finishParagraph = [&] {
      out.push_back(std::move(paragraph));
      paragraph = {};
    };
    startParagraph();
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char32_t c = text[i];
      CharacterFormat f = current->cf;
      if (cfIndex < cfRuns.size()) f.overlay(cfRuns[cfIndex].f);
      if (c == U'\r') {
        finishParagraph();
      } else if (c >= 0x20 || c == U'\t' || c == U'\v') {
        LegacyRun run;
        run.size = f.size.value_or(18) * 100;
        run.bold = f.bold.value_or(false);
        run.italic = f.italic.value_or(false);
        run.underline = f.underline.value_or(false);
        run.color = f.color.value_or(scheme[1]);
        run.font = f.font.value_or("");
        run.fontEastAsian = f.eastAsianFont.value_or("");
        char32_t shown = c == U'\t' ? U' ' : c;
        // A symbol font's characters (private use) are shown by their Unicode ones.
        if (c >= 0xF000 && c <= 0xF0FF) {
          const std::string symbolFont = f.symbolFont.value_or(run.font);
          if (auto mapped = word::mapSymbolChar(symbolFont, c); mapped && *mapped >= 0x20) {
            shown = *mapped;
          }
        }
        std::string piece;
        text::appendUtf8(piece, shown);
        auto& runs = paragraph.runs;
        if (!runs.empty() && runs.back().size == run.size && runs.back().bold == run.bold &&
            runs.back().italic == run.italic && runs.back().underline == run.underline &&
            runs.back().color == run.color && runs.back().font == run.font &&
            runs.back().fontEastAsian == run.fontEastAsian) {
          runs.back().text += piece;
        } else {
          run.text = std::move(piece);
          runs.push_back(std::move(run));
        }
      }
      if (--cfLeft == 0 && ++cfIndex < cfRuns.size()) cfLeft = cfRuns[cfIndex].count;
      if (--pfLeft == 0) {
        if (++pfIndex < pfRuns.size()) pfLeft = pfRuns[pfIndex].count;
      }
      if (c == U'\r') startParagraph();
    }
    finishParagraph();
    return out;
  }
};

DrawingReader::DrawingReader(const Stream& s, const std::vector<PptRecord>& documentChildren,
                             const std::map<uint32_t, uint64_t>& persist,
                             const std::vector<uint8_t>* pictures)
    : impl_(std::make_unique<Impl>(s, persist, pictures)) {
  Impl& m = *impl_;
  for (const PptRecord& r : documentChildren) {
    if (r.type == kPPDrawingGroup) m.readDrawingGroup(r);
    if (r.type == kEnvironment) {
      // The font list first: the text styles name their typefaces by index into it.
      const auto environment = listRecords(s, r.body, r.end());
      for (const PptRecord& c : environment) {
        if (c.type == kFontCollection && m.fonts.empty()) m.fonts = readFontCollection(s, c);
      }
      for (const PptRecord& c : environment) {
        if (c.type == kTxMasterStyleAtom)
          readMasterStyle(s, c, kDefaultScheme, m.fonts, m.environmentStyles);
      }
    }
    // The master list: slide ids of masters → their containers.
    if (r.type == kSlideListWithText && r.inst == 1) {
      for (const PptRecord& e : listRecords(s, r.body, r.end())) {
        if (e.type != kSlidePersistAtom || e.len < 16) continue;
        auto at = persist.find(s.u32(e.body));
        if (at == persist.end()) continue;
        if (s.recordOfType(at->second, kMainMaster) || s.recordOfType(at->second, kSlide)) {
          m.masterOfId[s.u32(e.body + 12)] = at->second;
        }
      }
    }
  }
}

DrawingReader::~DrawingReader() = default;

LegacyDrawing DrawingReader::slide(const PptRecord& slide,
                                   const std::vector<OutlineText>& outline) {
  Impl& m = *impl_;
  m.shapeCount = 0;
  uint32_t masterId = 0, slideFlags = 0x7;
  for (const PptRecord& r : listRecords(m.s, slide.body, slide.end())) {
    if (r.type == kSlideAtom && r.len >= 22) {
      masterId = m.s.u32(r.body + 12);
      slideFlags = m.s.u16(r.body + 20);
    }
  }
  const Impl::Master* master = m.master(masterId);
  m.shapeCount = 0;  // the master's own shapes were counted against its drawing
  Scheme scheme = Impl::schemeOf(m.s, slide);
  bool ownScheme = false;
  for (const PptRecord& r : listRecords(m.s, slide.body, slide.end())) {
    ownScheme = ownScheme || (r.type == kColorScheme && r.inst == 1 && r.len >= 32);
  }
  if ((!ownScheme || (slideFlags & 0x2)) && master) scheme = master->scheme;
  const MasterStyles& styles = master ? master->styles : m.environmentStyles;
  LegacyDrawing own = m.readDrawing(slide, scheme, styles, outline, false);
  LegacyDrawing drawing;
  const bool masterBackground = master && (slideFlags & 0x4);
  drawing.bgColor = masterBackground ? master->drawing.bgColor : own.bgColor;
  drawing.bgPaint = masterBackground ? master->drawing.bgPaint : own.bgPaint;
  if (master && (slideFlags & 0x1)) {
    for (const LegacyShape& decoration : master->drawing.shapes) {
      if (m.deckShapes >= kMaxShapesPerDeck) break;
      ++m.deckShapes;
      LegacyShape& copy = drawing.shapes.emplace_back(decoration);
      if (!m.pictures.charge(copy.img.size())) copy.img.clear();
    }
  }
  for (auto& shape : own.shapes) {
    if (m.deckShapes >= kMaxShapesPerDeck) break;
    ++m.deckShapes;
    drawing.shapes.push_back(std::move(shape));
  }
  return drawing;
}

}  // namespace orvane::slides::ppt
