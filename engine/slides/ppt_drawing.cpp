#include "slides/ppt_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>

#include "containers/base64.h"
#include "text/text_codec.h"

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
constexpr std::size_t kMaxPictureBytes = 64u << 20;
// Every use of a picture is a copy of its data URI, and every slide a copy of its master's
// decorations: both bounded per deck.
constexpr std::size_t kMaxHandedOutPictureBytes = 256u << 20;
constexpr std::size_t kMaxShapesPerDeck = 200000;

// The colour scheme of a slide: background, text, shadow, title, fill, accent ×3.
using Scheme = std::array<std::string, 8>;
const Scheme kDefaultScheme = {"#FFFFFF", "#000000", "#808080", "#000000",
                               "#BBE0E3", "#333399", "#009999", "#99CC00"};

std::string hexColor(uint8_t r, uint8_t g, uint8_t b) {
  char out[8];
  std::snprintf(out, sizeof out, "#%02X%02X%02X", r, g, b);
  return out;
}

std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) text::appendUtf8(out, c);
  return out;
}

// ---- Shape properties ------------------------------------------------------------------

struct Properties {
  std::map<uint16_t, uint32_t> values;
  std::map<uint16_t, std::pair<uint64_t, uint32_t>> complex;  // id → (offset, length)

  std::optional<uint32_t> get(uint16_t id) const {
    auto it = values.find(id);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  uint32_t get(uint16_t id, uint32_t fallback) const { return get(id).value_or(fallback); }
  // A boolean of a property set: its value bit, when its "use" bit (16 higher) is set.
  std::optional<bool> flag(uint16_t id, int bit) const {
    auto v = get(id);
    if (!v || !((*v >> (bit + 16)) & 1)) return std::nullopt;
    return ((*v >> bit) & 1) != 0;
  }
};

// Reads an OfficeArtFOPT (or tertiary one) into `into`; later values replace earlier.
void readProperties(const Stream& s, const PptRecord& r, Properties& into) {
  const uint64_t count = r.inst;
  uint64_t complexAt = r.body + 6 * count;
  for (uint64_t i = 0; i < count && r.body + 6 * (i + 1) <= r.end(); ++i) {
    const uint16_t word = s.u16(r.body + 6 * i);
    const uint32_t value = s.u32(r.body + 6 * i + 2);
    const uint16_t id = word & 0x3FFF;
    if (word & 0x8000) {  // complex: `value` bytes of data follow the table
      if (complexAt <= r.end() && value <= r.end() - complexAt)
        into.complex[id] = {complexAt, value};
      complexAt += value;
    } else {
      into.values[id] = value;
    }
  }
}

// An OfficeArtCOLORREF: RGB, or an index into the slide's scheme.
std::optional<std::string> colorRef(uint32_t value, const Scheme& scheme) {
  const uint8_t r = value & 0xFF, g = (value >> 8) & 0xFF, b = (value >> 16) & 0xFF;
  const uint8_t flags = value >> 24;
  if (flags & 0x08) return r < scheme.size() ? std::optional(scheme[r]) : std::nullopt;
  if (flags & 0x10) return std::nullopt;  // a system colour index: not known here
  return hexColor(r, g, b);
}

// ---- Text styles -----------------------------------------------------------------------

struct ParagraphFormat {
  std::optional<bool> hasBullet;
  std::optional<char32_t> bulletChar;
  std::optional<std::string> bulletColor;
  std::optional<std::string> align;
};

struct CharacterFormat {
  std::optional<bool> bold, italic, underline;
  std::optional<int> size;  // points
  std::optional<std::string> color;
};

void overlay(ParagraphFormat& to, const ParagraphFormat& from) {
  if (from.hasBullet) to.hasBullet = from.hasBullet;
  if (from.bulletChar) to.bulletChar = from.bulletChar;
  if (from.bulletColor) to.bulletColor = from.bulletColor;
  if (from.align) to.align = from.align;
}
void overlay(CharacterFormat& to, const CharacterFormat& from) {
  if (from.bold) to.bold = from.bold;
  if (from.italic) to.italic = from.italic;
  if (from.underline) to.underline = from.underline;
  if (from.size) to.size = from.size;
  if (from.color) to.color = from.color;
}

// A text colour (ColorIndexStruct): RGB when its index is 0xFE, else a scheme index.
std::optional<std::string> textColor(uint32_t value, const Scheme& scheme) {
  const uint8_t index = value >> 24;
  if (index == 0xFE) return hexColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
  if (index < scheme.size()) return scheme[index];
  return std::nullopt;
}

// Reads a TextPFException at `at`, advancing past it; `at` lands past `end` when the
// record is cut short (the caller then stops).
ParagraphFormat readParagraphFormat(const Stream& s, uint64_t& at, const Scheme& scheme) {
  ParagraphFormat f;
  const uint32_t m = s.u32(at);
  at += 4;
  auto take16 = [&] {
    const uint16_t v = s.u16(at);
    at += 2;
    return v;
  };
  if (m & 0xF) {
    const uint16_t flags = take16();
    if (m & 0x1) f.hasBullet = (flags & 0x1) != 0;
  }
  if (m & 0x80) f.bulletChar = take16();
  if (m & 0x10) take16();  // bullet font
  if (m & 0x40) take16();  // bullet size
  if (m & 0x20) {
    f.bulletColor = textColor(s.u32(at), scheme);
    at += 4;
  }
  if (m & 0x800) {
    static const char* kAlign[] = {"left", "center", "right", "justify"};
    const uint16_t a = take16();
    f.align = a < 4 ? kAlign[a] : "left";
  }
  if (m & 0x1000) take16();  // line spacing
  if (m & 0x2000) take16();  // space before
  if (m & 0x4000) take16();  // space after
  if (m & 0x100) take16();   // left margin
  if (m & 0x400) take16();   // indent
  if (m & 0x8000) take16();  // default tab size
  if (m & 0x100000) {        // tab stops
    const uint16_t n = take16();
    at += 4ull * n;
  }
  if (m & 0x10000) take16();   // font align
  if (m & 0xE0000) take16();   // wrap flags
  if (m & 0x200000) take16();  // text direction
  return f;
}

CharacterFormat readCharacterFormat(const Stream& s, uint64_t& at, const Scheme& scheme) {
  CharacterFormat f;
  const uint32_t m = s.u32(at);
  at += 4;
  auto take16 = [&] {
    const uint16_t v = s.u16(at);
    at += 2;
    return v;
  };
  if (m & 0x3EB7) {
    const uint16_t style = take16();
    if (m & 0x1) f.bold = (style & 0x1) != 0;
    if (m & 0x2) f.italic = (style & 0x2) != 0;
    if (m & 0x4) f.underline = (style & 0x4) != 0;
  }
  if (m & 0x10000) take16();   // font
  if (m & 0x200000) take16();  // old East Asian font
  if (m & 0x400000) take16();  // ANSI font
  if (m & 0x800000) take16();  // symbol font
  if (m & 0x20000) {
    const uint16_t size = take16();
    if (size > 0 && size <= 4000) f.size = size;
  }
  if (m & 0x40000) {
    f.color = textColor(s.u32(at), scheme);
    at += 4;
  }
  if (m & 0x80000) take16();  // position
  return f;
}

// The master's text styles: per text type, per level (0-4).
struct LevelStyle {
  ParagraphFormat pf;
  CharacterFormat cf;
};
using MasterStyles = std::map<uint16_t, std::array<LevelStyle, 5>>;

void readMasterStyle(const Stream& s, const PptRecord& r, const Scheme& scheme,
                     MasterStyles& into) {
  auto& levels = into[r.inst];
  uint64_t at = r.body;
  const uint16_t count = s.u16(at);
  at += 2;
  for (uint16_t i = 0; i < count && i < 5 && at < r.end(); ++i) {
    uint16_t level = i;
    if (r.inst >= 5) {
      level = std::min<uint16_t>(s.u16(at), 4);
      at += 2;
    }
    levels[level].pf = readParagraphFormat(s, at, scheme);
    if (at > r.end()) break;
    levels[level].cf = readCharacterFormat(s, at, scheme);
  }
}

// The master style a text type starts from: center title and title take the title's,
// the body kinds the body's, anything else "other" (4).
uint16_t baseStyleOf(uint32_t kind) {
  switch (kind) {
    case 0:
    case 6:
      return 0;
    case 1:
    case 5:
    case 7:
    case 8:
      return 1;
    case 2:
      return 2;
    default:
      return 4;
  }
}

// ---- Geometry ----------------------------------------------------------------------

struct Transform {  // from a coordinate space to slide EMU
  double sx = kEmuPerMasterUnit, sy = kEmuPerMasterUnit, tx = 0, ty = 0;
  double x(double v) const { return tx + v * sx; }
  double y(double v) const { return ty + v * sy; }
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

}  // namespace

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

struct DrawingReader::Impl {
  const Stream& s;
  const std::map<uint32_t, uint64_t>& persist;
  const std::vector<uint8_t>* pictures;
  std::vector<PptRecord> blips;                    // FBSE records, by blip index − 1
  std::map<std::size_t, std::string> pictureUris;  // by blip index; "" for none
  std::map<std::size_t, bool> metafiles;           // blip index → a metafile
  std::size_t pictureBytes = 0;
  Properties defaults;                      // the drawing group's default properties
  MasterStyles environmentStyles;           // "other" and friends from the document
  std::map<uint32_t, uint64_t> masterOfId;  // master slide id → stream offset
  struct Master {
    Scheme scheme = kDefaultScheme;
    MasterStyles styles;
    LegacyDrawing drawing;  // background and decorations
  };
  std::map<uint64_t, Master> masters;
  std::size_t shapeCount = 0;
  std::size_t deckShapes = 0;
  std::size_t handedOutPictureBytes = 0;

  // Picture `index` for one more shape, within the deck's bound on copies.
  std::string pictureCopy(std::size_t index) {
    const std::string& uri = picture(index);
    if (handedOutPictureBytes + uri.size() > kMaxHandedOutPictureBytes) return {};
    handedOutPictureBytes += uri.size();
    return uri;
  }

  Impl(const Stream& stream, const std::map<uint32_t, uint64_t>& p,
       const std::vector<uint8_t>* pics)
      : s(stream), persist(p), pictures(pics) {}

  // ---- Pictures ----
  void readDrawingGroup(const PptRecord& group) {
    for (const PptRecord& dgg : listRecords(s, group.body, group.end())) {
      if (dgg.type != kDggContainer) continue;
      for (const PptRecord& r : listRecords(s, dgg.body, dgg.end())) {
        if (r.type == kFOPT) readProperties(s, r, defaults);
        if (r.type != kBStoreContainer) continue;
        for (const PptRecord& b : listRecords(s, r.body, r.end())) {
          if (b.type == kFBSE) blips.push_back(b);
        }
      }
    }
  }

  // The blip record of picture `index` (1-based): inside its FBSE or in the Pictures
  // stream at the FBSE's offset.
  std::optional<std::pair<const Stream*, PptRecord>> blipRecord(std::size_t index,
                                                                const Stream& pics) const {
    if (index == 0 || index > blips.size()) return std::nullopt;
    const PptRecord& fbse = blips[index - 1];
    if (fbse.len < 36) return std::nullopt;
    const uint64_t nameLen = s.u8(fbse.body + 33);
    const uint64_t embedded = fbse.body + 36 + nameLen;
    if (embedded + 8 <= fbse.end()) {
      const PptRecord r = s.header(embedded);
      if (r.end() <= fbse.end()) return std::pair{&s, r};
    }
    const uint64_t at = s.u32(fbse.body + 28);  // foDelay
    if (at + 8 > pics.size()) return std::nullopt;
    const PptRecord r = pics.header(at);
    if (r.end() > pics.size()) return std::nullopt;
    return std::pair{&pics, r};
  }

  // Picture `index` as a data URI; "" for a missing one or one the page cannot draw
  // (metafiles and the like, marked in `metafiles`).
  const std::string& picture(std::size_t index) {
    auto cached = pictureUris.find(index);
    if (cached != pictureUris.end()) return cached->second;
    std::string& uri = pictureUris[index];
    static const std::vector<uint8_t> kNone;
    const Stream pics(pictures ? *pictures : kNone);
    const auto found = blipRecord(index, pics);
    if (!found) return uri;
    const auto& [from, r] = *found;
    // Two UIDs when the instance is the second of its pair (odd).
    const uint64_t uids = (r.inst & 1) ? 32 : 16;
    const char* type = nullptr;
    bool dib = false;
    switch (r.type) {
      case 0xF01E:
        type = "image/png";
        break;
      case 0xF01D:
      case 0xF02A:
        type = "image/jpeg";
        break;
      case 0xF01F:
        type = "image/bmp";
        dib = true;
        break;
      case 0xF01A:
      case 0xF01B:
      case 0xF01C:
        metafiles[index] = true;
        return uri;
      default:
        return uri;
    }
    const uint64_t start = r.body + uids + 1;  // after the UIDs and the tag byte
    if (start > r.end()) return uri;
    const uint64_t length = r.end() - start;
    if (pictureBytes + length > kMaxPictureBytes) return uri;
    pictureBytes += length;
    std::vector<uint8_t> data;
    data.reserve(length + 14);
    if (dib) {  // a BMP file header before the device-independent bitmap
      const uint32_t headerSize = from->u32(start);
      const uint16_t bits = from->u16(start + 14);
      const uint32_t colors = from->u32(start + 32);
      const uint32_t palette = bits <= 8 ? 4 * (colors ? colors : (1u << bits)) : 0;
      const uint32_t total = static_cast<uint32_t>(length + 14);
      const uint32_t offset = 14 + headerSize + palette;
      const uint8_t head[14] = {'B',
                                'M',
                                uint8_t(total),
                                uint8_t(total >> 8),
                                uint8_t(total >> 16),
                                uint8_t(total >> 24),
                                0,
                                0,
                                0,
                                0,
                                uint8_t(offset),
                                uint8_t(offset >> 8),
                                uint8_t(offset >> 16),
                                uint8_t(offset >> 24)};
      data.insert(data.end(), head, head + 14);
    }
    for (uint64_t i = 0; i < length; ++i) data.push_back(from->u8(start + i));
    uri = std::string("data:") + type + ";base64," + encodeBase64(data);
    return uri;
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
      if (c.type == kTxMasterStyleAtom) readMasterStyle(s, c, m.scheme, m.styles);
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
    const auto records = listRecords(s, sp.body, sp.end());
    Properties props = defaults;
    bool background = false;
    for (const PptRecord& r : records) {
      if (r.type == kFSP && r.len >= 8) background = (s.u32(r.body + 4) & kFspBackground) != 0;
      if (r.type == kFOPT || r.type == kTertiaryFOPT) readProperties(s, r, props);
    }
    if (!background) return;
    if (props.flag(0x1BF, 4) == false) return;
    const uint32_t type = props.get(0x180, 0);
    const auto color = colorRef(props.get(0x181, 0xFFFFFF), scheme);
    if (color && (type == 0 || (type >= 4 && type <= 8))) drawing.bgColor = *color;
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
        const auto records = listRecords(s, r.body, r.end());
        const auto anchor = anchorOf(s, records);
        for (const PptRecord& g : records) {
          if (g.type != kFSPGR || g.len < 16 || !anchor) continue;
          const Rect space{double(i32(s, g.body)), double(i32(s, g.body + 4)),
                           double(i32(s, g.body + 8)), double(i32(s, g.body + 12))};
          const double w = space.r - space.l, h = space.b - space.t;
          // Where the group's space lies in the parent's, scaled to fit its anchor.
          const double ax = parent.x(anchor->l), ay = parent.y(anchor->t);
          const double aw = (anchor->r - anchor->l) * parent.sx;
          const double ah = (anchor->b - anchor->t) * parent.sy;
          inner.sx = w != 0 ? aw / w : parent.sx;
          inner.sy = h != 0 ? ah / h : parent.sy;
          inner.tx = ax - space.l * inner.sx;
          inner.ty = ay - space.t * inner.sy;
        }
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
    const auto records = listRecords(s, sp.body, sp.end());
    uint16_t shapeType = 0;
    uint32_t flags = 0;
    Properties props;
    std::optional<PptRecord> textbox;
    bool placeholder = false;
    for (const PptRecord& r : records) {
      if (r.type == kFSP && r.len >= 8) {
        shapeType = r.inst;
        flags = s.u32(r.body + 4);
      } else if (r.type == kFOPT || r.type == kTertiaryFOPT) {
        readProperties(s, r, props);
      } else if (r.type == kClientTextbox) {
        textbox = r;
      } else if (r.type == kClientData) {
        for (const PptRecord& c : listRecords(s, r.body, r.end())) {
          if (c.type == kPlaceholderAtom) placeholder = true;
        }
      }
    }
    if (flags & (kFspDeleted | kFspPatriarch | kFspGroup | kFspBackground)) return;
    // A master's placeholders only say where slide texts go; they are not drawn.
    if (isMaster && placeholder) return;
    const auto anchor = anchorOf(s, records);
    if (!anchor) return;

    LegacyShape shape;
    // Corners in slide space, whichever way round the anchor and the groups give them.
    shape.x = std::min(t.x(anchor->l), t.x(anchor->r));
    shape.y = std::min(t.y(anchor->t), t.y(anchor->b));
    shape.cx = std::abs(t.x(anchor->r) - t.x(anchor->l));
    shape.cy = std::abs(t.y(anchor->b) - t.y(anchor->t));
    if (!std::isfinite(shape.x) || !std::isfinite(shape.y) || !std::isfinite(shape.cx) ||
        !std::isfinite(shape.cy)) {
      return;
    }
    shape.flipH = (flags & kFspFlipH) != 0;
    shape.flipV = (flags & kFspFlipV) != 0;
    shape.rotation = static_cast<int32_t>(props.get(0x0004, 0)) / 65536.0;
    shape.geometry = presetOfShapeType(shapeType);
    if (auto adj = props.get(0x0147)) shape.adjust = static_cast<int32_t>(*adj) / 21600.0;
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
        if (auto blip = props.get(0x186)) shape.img = pictureCopy(*blip);
      } else if (fillType == 9) {
        shape.fill = drawing.bgColor;
      } else {
        shape.fill = colorRef(props.get(0x181, defaults.get(0x181, 0xFFFFFF)), scheme);
      }
    }
    if (lined.value_or(true) && shapeType != 202) {
      shape.line = colorRef(props.get(0x1C0, defaults.get(0x1C0, 0)), scheme);
      shape.lineWidth = props.get(0x1CB, defaults.get(0x1CB, 9525));
    }
    if (auto pib = props.get(0x104)) {
      shape.img = pictureCopy(*pib);
      shape.isPic = true;
      shape.notice = shape.img.empty() && metafiles.count(*pib) > 0;
    }

    // Text box: insets, anchoring, wrapping, then the text itself.
    shape.insetL = props.get(0x81, 91440);
    shape.insetT = props.get(0x82, 45720);
    shape.insetR = props.get(0x83, 91440);
    shape.insetB = props.get(0x84, 45720);
    shape.wrap = props.get(0x85, 0) != 2;
    const uint32_t anchorText = props.get(0x87, 0);
    shape.anchor = anchorText % 3 == 1 || anchorText == 7 ? "ctr" : anchorText % 3 == 2 ? "b" : "t";
    if (textbox) readText(*textbox, scheme, styles, outline, shape);
    if (shape.wordArt) readWordArt(props, scheme, shape);
    if (shape.isPic && shape.img.empty() && !shape.notice) return;
    drawing.shapes.push_back(std::move(shape));
  }

  void readWordArt(const Properties& props, const Scheme& scheme, LegacyShape& shape) {
    auto text = props.complex.find(0xC0);
    if (text == props.complex.end()) return;
    std::u32string chars;
    const auto [at, length] = text->second;
    for (uint64_t i = 0; i + 1 < length; i += 2) {
      const char32_t c = s.u16(at + i);
      if (c == 0) break;
      chars.push_back(c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    }
    LegacyParagraph p;
    p.align = "center";
    LegacyRun run;
    run.text = utf8(chars);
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
        r.f = readParagraphFormat(s, at, scheme);
        if (at > style->end() || r.count == 0) break;
        covered += r.count;
        pfRuns.push_back(r);
      }
      for (uint64_t covered = 0; covered < total && at + 8 <= style->end();) {
        CfRun r{s.u32(at), {}};
        at += 4;
        r.f = readCharacterFormat(s, at, scheme);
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
        overlay(out.pf, it->second[std::min<uint16_t>(level, 4)].pf);
        overlay(out.cf, it->second[std::min<uint16_t>(level, 4)].cf);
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
      if (pf) overlay(current->pf, pf->f);
      paragraph = {};
      paragraph.level = pf ? std::min<int>(pf->level, 4) : 0;
      paragraph.align = current->pf.align.value_or("left");
      if (current->pf.hasBullet.value_or(false)) {
        const char32_t c = current->pf.bulletChar.value_or(U'\x2022');
        std::string bullet;
        // Symbol-font bullets (private use) are shown as the common round bullet.
        text::appendUtf8(bullet, (c >= 0xF000 && c <= 0xF0FF) || c < 0x20 ? U'\x2022' : c);
        paragraph.bullet = bullet;
        paragraph.bulletColor = current->pf.bulletColor.value_or("");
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
      if (cfIndex < cfRuns.size()) overlay(f, cfRuns[cfIndex].f);
      if (c == U'\r') {
        finishParagraph();
      } else if (c >= 0x20 || c == U'\t' || c == U'\v') {
        std::string piece;
        text::appendUtf8(piece, c == U'\t' ? U' ' : c);
        LegacyRun run;
        run.size = f.size.value_or(18) * 100;
        run.bold = f.bold.value_or(false);
        run.italic = f.italic.value_or(false);
        run.underline = f.underline.value_or(false);
        run.color = f.color.value_or(scheme[1]);
        auto& runs = paragraph.runs;
        if (!runs.empty() && runs.back().size == run.size && runs.back().bold == run.bold &&
            runs.back().italic == run.italic && runs.back().underline == run.underline &&
            runs.back().color == run.color) {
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
      for (const PptRecord& c : listRecords(s, r.body, r.end())) {
        if (c.type == kTxMasterStyleAtom)
          readMasterStyle(s, c, kDefaultScheme, m.environmentStyles);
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
  drawing.bgColor = master && (slideFlags & 0x4) ? master->drawing.bgColor : own.bgColor;
  if (master && (slideFlags & 0x1)) {
    for (const LegacyShape& decoration : master->drawing.shapes) {
      if (m.deckShapes >= kMaxShapesPerDeck) break;
      ++m.deckShapes;
      LegacyShape& copy = drawing.shapes.emplace_back(decoration);
      if (m.handedOutPictureBytes + copy.img.size() > kMaxHandedOutPictureBytes) {
        copy.img.clear();
      } else {
        m.handedOutPictureBytes += copy.img.size();
      }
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
