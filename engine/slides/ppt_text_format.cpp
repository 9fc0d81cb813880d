/*
 * Decodes .ppt text formatting into the slide model's terms. Colours come out as "#RRGGBB"
 * strings, looked up through the slide's scheme. Typefaces come out as names, found by index in a
 * font list read once from the font collection. The paragraph and character readers walk a
 * mask-prefixed exception field by field, each through a Cursor that moves the caller's offset, so
 * exceptions stored back to back can be read one after another. readMasterStyle calls both readers
 * for each level, and the overlay methods let a more specific format replace a base one field by
 * field.
 */
#include "slides/ppt_text_format.h"

#include <algorithm>
#include <cstdio>

namespace orvane::slides::ppt {
namespace {

constexpr uint16_t kFontEntityAtom = 4023;
// Caps the list; font atoms after the 256th are ignored.
constexpr std::size_t kMaxFonts = 256;

// A text colour (ColorIndexStruct): RGB when its index is 0xFE, else a scheme index.
std::optional<std::string> textColor(uint32_t value, const Scheme& scheme) {
  // The top byte picks the case. For RGB the red sits in the low byte, so 0xFE0000FF gives
  // "#FF0000". Indexes of 8 or more fall past the scheme and give no colour.
  const uint8_t index = value >> 24;
  if (index == 0xFE) return hexColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
  if (index < scheme.size()) return scheme[index];
  return std::nullopt;
}

std::optional<std::string> fontAt(const FontList& fonts, uint16_t index) {
  // Empty names, pushed for faces that failed the character check, count as no font, and so do
  // indexes past the list.
  if (index >= fonts.size() || fonts[index].empty()) return std::nullopt;
  return fonts[index];
}

// Little-endian fields taken one after the other.
struct Cursor {
  const Stream& s;
  // A reference to the caller's offset, so every field read moves the caller's position too; that
  // is how the readers report how far they got.
  uint64_t& at;
  uint16_t u16() {
    const uint16_t v = s.u16(at);
    at += 2;
    return v;
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u32() {
    const uint32_t v = s.u32(at);
    at += 4;
    return v;
  }
};

}  // namespace

const Scheme kDefaultScheme = {"#FFFFFF", "#000000", "#808080", "#000000",
                               "#BBE0E3", "#333399", "#009999", "#99CC00"};

std::string hexColor(uint8_t r, uint8_t g, uint8_t b) {
  char out[8];
  std::snprintf(out, sizeof out, "#%02X%02X%02X", r, g, b);
  return out;
}

FontList readFontCollection(const Stream& s, const PptRecord& collection) {
  FontList fonts;
  for (const PptRecord& r : listRecords(s, collection.body, collection.end())) {
    // Atoms shorter than the 64-byte name field are skipped, and the loop stops once 256 names are
    // held.
    if (r.type != kFontEntityAtom || r.len < 64) continue;
    if (fonts.size() >= kMaxFonts) break;
    // The face name: 32 UTF-16 units, NUL-padded. Typefaces are kept to plain BMP
    // characters; the renderer vets them again before they reach a style.
    std::string name;
    for (uint64_t i = 0; i < 32; ++i) {
      const char16_t c = s.u16(r.body + 2 * i);
      if (c == 0) break;
      // A control character or any surrogate half rejects the whole name; it is still pushed,
      // empty, so later font indexes stay in place.
      if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) {
        name.clear();
        break;
      }
      // UTF-8 of one BMP code unit in one, two or three bytes; e.g. U+00E9 becomes 0xC3 0xA9.
      if (c < 0x80) {
        name.push_back(static_cast<char>(c));
      } else if (c < 0x800) {
        name.push_back(static_cast<char>(0xC0 | (c >> 6)));
        name.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else {
        name.push_back(static_cast<char>(0xE0 | (c >> 12)));
        name.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        name.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
    }
    fonts.push_back(std::move(name));
  }
  return fonts;
}

void ParagraphFormat::overlay(const ParagraphFormat& top) {
  // A field of `top` wins only when it holds a value, so overlaying a sparse format keeps the
  // base's other fields.
  auto take = [](auto& to, const auto& from) {
    if (from) to = from;
  };
  take(hasBullet, top.hasBullet);
  take(bulletChar, top.bulletChar);
  take(bulletColor, top.bulletColor);
  take(bulletFont, top.bulletFont);
  take(bulletSize, top.bulletSize);
  take(align, top.align);
  take(lineSpacing, top.lineSpacing);
  take(spaceBefore, top.spaceBefore);
  take(spaceAfter, top.spaceAfter);
  take(leftMargin, top.leftMargin);
  take(indent, top.indent);
}

void CharacterFormat::overlay(const CharacterFormat& top) {
  auto take = [](auto& to, const auto& from) {
    if (from) to = from;
  };
  take(bold, top.bold);
  take(italic, top.italic);
  take(underline, top.underline);
  take(size, top.size);
  take(color, top.color);
  take(font, top.font);
  take(eastAsianFont, top.eastAsianFont);
  take(symbolFont, top.symbolFont);
}

ParagraphFormat readParagraphFormat(const Stream& s, uint64_t& at, const Scheme& scheme,
                                    const FontList& fonts) {
  ParagraphFormat f;
  Cursor c{s, at};
  // Each mask bit marks a field as present; fields follow in the fixed order below, and a clear
  // bit means no bytes for that field.
  const uint32_t m = c.u32();
  uint16_t flags = 0;
  // Any of the four low mask bits brings one flags word. Its bit 0 sets hasBullet, and its bits
  // 0x2 and 0x8 decide whether the bullet font and size below are kept.
  if (m & 0xF) {
    flags = c.u16();
    if (m & 0x1) f.hasBullet = (flags & 0x1) != 0;
  }
  // The bullet's own font, colour and size count only where its flags say it has them.
  auto says = [&](uint32_t maskBit) { return !(m & maskBit) || (flags & maskBit); };
  if (m & 0x80) f.bulletChar = c.u16();
  if (m & 0x10) {
    const uint16_t font = c.u16();
    // E.g. mask 0x13 with flags 0x1: the font index is read but dropped, because mask bit 0x2 is
    // set and flags bit 0x2 is not. With mask 0x10 alone there are no flags, and the font is kept.
    if (says(0x2)) f.bulletFont = fontAt(fonts, font);
  }
  if (m & 0x40) {
    const int16_t size = c.i16();
    // Sizes outside 25-400 percent are read past but not kept.
    if (says(0x8) && size >= 25 && size <= 400) f.bulletSize = size;
  }
  if (m & 0x20) f.bulletColor = textColor(c.u32(), scheme);
  if (m & 0x800) {
    static const char* kAlign[] = {"left", "center", "right", "justify"};
    const uint16_t a = c.u16();
    // Values of 4 and up fall back to left.
    f.align = a < 4 ? kAlign[a] : "left";
  }
  if (m & 0x1000) f.lineSpacing = c.i16();
  if (m & 0x2000) f.spaceBefore = c.i16();
  if (m & 0x4000) f.spaceAfter = c.i16();
  if (m & 0x100) f.leftMargin = c.i16();
  if (m & 0x400) f.indent = c.i16();
  if (m & 0x8000) c.u16();  // default tab size
  // Each tab stop takes 4 bytes and is skipped by its count.
  if (m & 0x100000) {       // tab stops
    const uint16_t n = c.u16();
    at += 4ull * n;
  }
  if (m & 0x10000) c.u16();   // font align
  // Any of the three wrap bits shares one 16-bit word.
  if (m & 0xE0000) c.u16();   // wrap flags
  if (m & 0x200000) c.u16();  // text direction
  return f;
}

CharacterFormat readCharacterFormat(const Stream& s, uint64_t& at, const Scheme& scheme,
                                    const FontList& fonts) {
  CharacterFormat f;
  Cursor c{s, at};
  const uint32_t m = c.u32();
  // The style word is present when any bit of 0x3EB7 is set. Only its three low bits are decoded,
  // and each counts only when its own mask bit is set.
  if (m & 0x3EB7) {
    const uint16_t style = c.u16();
    if (m & 0x1) f.bold = (style & 0x1) != 0;
    if (m & 0x2) f.italic = (style & 0x2) != 0;
    if (m & 0x4) f.underline = (style & 0x4) != 0;
  }
  if (m & 0x10000) f.font = fontAt(fonts, c.u16());
  if (m & 0x200000) f.eastAsianFont = fontAt(fonts, c.u16());
  if (m & 0x400000) c.u16();  // ANSI font
  if (m & 0x800000) f.symbolFont = fontAt(fonts, c.u16());
  if (m & 0x20000) {
    const uint16_t size = c.u16();
    // Zero and sizes over 4000 are read past and left unset.
    if (size > 0 && size <= 4000) f.size = size;
  }
  if (m & 0x40000) f.color = textColor(c.u32(), scheme);
  if (m & 0x80000) c.u16();  // position
  return f;
}

void readMasterStyle(const Stream& s, const PptRecord& r, const Scheme& scheme,
                     const FontList& fonts, MasterStyles& into) {
  // Creates the entry for this text type if it is missing; levels that are not read keep default,
  // all-unset formats.
  auto& levels = into[r.inst];
  uint64_t at = r.body;
  const uint16_t count = s.u16(at);
  at += 2;
  // At most five levels are read, and reading stops once the offset reaches the record's end.
  for (uint16_t i = 0; i < count && i < 5 && at < r.end(); ++i) {
    uint16_t level = i;
    // Text types from 5 on carry a level number before each level, clamped to 4 so it stays inside
    // the array; a repeated level overwrites the earlier one.
    if (r.inst >= 5) {
      level = std::min<uint16_t>(s.u16(at), 4);
      at += 2;
    }
    levels[level].pf = readParagraphFormat(s, at, scheme, fonts);
    // A paragraph exception that ran past the record leaves the character one unread.
    if (at > r.end()) break;
    levels[level].cf = readCharacterFormat(s, at, scheme, fonts);
  }
}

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

LegacySpacing spacingOf(int16_t stored) {
  // Non-negative values are percentages. Negative ones are master units, so -40 becomes 5 points.
  if (stored >= 0) return {true, static_cast<double>(stored)};
  return {false, -static_cast<double>(stored) / 8};  // master units are 1/8 point
}

}  // namespace orvane::slides::ppt
