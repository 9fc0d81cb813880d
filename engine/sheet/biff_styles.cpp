/*
 * Turns the raw formatting and layout records of a BIFF5 or BIFF8 workbook into the engine's
 * styles, number formats and sheet layout. BiffStyleReader::take only keeps views of the FONT,
 * FORMAT and XF records and applies PALETTE entries at once. BiffStyleReader::finish decodes fonts
 * and then XFs, because an XF points at a font by index and both need the final palette. The spans
 * kept by take point into the caller's stream, so that stream must outlive the reader until finish
 * has run. BiffLayoutReader::take writes straight into the given Sheet, keeping a few flags
 * between records so that their order matters.
 */
#include "sheet/biff_styles.h"

#include <algorithm>
#include <string>

#include "sheet/codepages/code_page.h"
#include "text/text_codec.h"

namespace orvane::sheet {

namespace {

namespace rec {
constexpr uint16_t kFont = 0x0031;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kPalette = 0x0092;
constexpr uint16_t kColInfo = 0x007D;
constexpr uint16_t kDefColWidth = 0x0055;
constexpr uint16_t kStandardWidth = 0x0099;
constexpr uint16_t kDefaultRowHeight = 0x0225;
constexpr uint16_t kRow = 0x0208;
constexpr uint16_t kMergedCells = 0x00E5;
constexpr uint16_t kWindow2 = 0x023E;
constexpr uint16_t kPane = 0x0041;
}  // namespace rec

// Little-endian reads; callers check the record length before each call, since these do no bounds
// checks of their own.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A text of `count` characters at `at`: BIFF8 with an option byte (8- or 16-bit
// characters), BIFF5 as bytes in the code page. Cut short at the record's end.
std::string readText(std::span<const uint8_t> data, size_t at, size_t count, bool biff8,
                     uint16_t codePage) {
  std::string out;
  // An offset past the end yields an empty text. In BIFF5 the byte count is then cut to what
  // remains, so a damaged length never reads beyond the record.
  if (at > data.size()) return out;
  if (!biff8) {
    appendCodePageText(out, data.subspan(at, std::min(count, data.size() - at)), codePage);
    return out;
  }
  if (at >= data.size()) return out;
  // Bit 0 of the option byte selects 16-bit units. For example, count 3 with bit 0 set reads 6
  // bytes after the option byte; without it, 3 bytes, each taken as one UTF-16 unit.
  const bool wide = data[at] & 0x01;
  ++at;
  text::Utf16Decoder decoder(out);
  for (size_t i = 0; i < count; ++i) {
    if (wide) {
      if (at + 2 > data.size()) break;
      decoder.push(u16(&data[at]));
      at += 2;
    } else {
      if (at >= data.size()) break;
      decoder.push(data[at++]);
    }
  }
  decoder.finish();
  return out;
}

// The index 0x7FFF gives kAutoColor directly; any other index goes through paletteColor, where 64
// and above also give kAutoColor.
Argb fontColor(const Palette& palette, uint16_t icv) {
  return icv == 0x7FFF ? kAutoColor : paletteColor(palette, icv);
}

Font readFont(std::span<const uint8_t> d, bool biff8, uint16_t codePage, const Palette& palette) {
  Font f;
  // FONT records shorter than the fixed 14-byte part give a default Font. A height below 20 twips
  // (one point) keeps the default size; 220 twips becomes 11.0 points.
  if (d.size() < 14) return f;
  const uint16_t twips = u16(&d[0]), grbit = u16(&d[2]);
  if (twips >= 20) f.size = twips / 20.0;
  f.italic = grbit & 0x02;
  f.strike = grbit & 0x08;
  f.color = fontColor(palette, u16(&d[4]));
  // The weight counts as bold from 700 up; lighter weights, such as 400, are not bold.
  f.bold = u16(&d[6]) >= 700;
  switch (d[10]) {
    case 0x01:
      f.underline = Underline::Single;
      break;
    case 0x02:
      f.underline = Underline::Double;
      break;
    case 0x21:
      f.underline = Underline::SingleAccounting;
      break;
    case 0x22:
      f.underline = Underline::DoubleAccounting;
      break;
    default:
      break;
  }
  // The name's length is the byte at offset 14 and its characters start at 15. An empty decoded
  // name keeps the Font's default name.
  if (d.size() > 14) {
    std::string name = readText(d, 15, d[14], biff8, codePage);
    if (!name.empty()) f.name = std::move(name);
  }
  return f;
}

BorderSide side(uint32_t style, uint32_t icv, const Palette& palette) {
  BorderSide s;
  // A style code beyond the last known style becomes None. A side with no style always gets the
  // automatic colour, whatever its colour index says.
  s.style = style <= uint32_t(BorderStyle::SlantDashDot) ? BorderStyle(style) : BorderStyle::None;
  s.color = s.style == BorderStyle::None ? kAutoColor : paletteColor(palette, icv);
  return s;
}

Fill fill(uint32_t pattern, uint32_t fore, uint32_t back, const Palette& palette) {
  Fill f;
  // Unknown pattern codes become None, and a None fill keeps its default colours instead of
  // reading the two palette indexes.
  f.pattern = pattern <= uint32_t(FillPattern::Gray0625) ? FillPattern(pattern) : FillPattern::None;
  if (f.pattern == FillPattern::None) return f;
  f.foreground = paletteColor(palette, fore);
  f.background = paletteColor(palette, back);
  return f;
}

CellStyle readXf(std::span<const uint8_t> d, bool biff8, const std::vector<Font>& fonts,
                 const Palette& palette) {
  CellStyle s;
  // The fixed part of an XF is 20 bytes in BIFF8 and 16 in BIFF5; a shorter record gives a default
  // CellStyle.
  if (d.size() < (biff8 ? 20u : 16u)) return s;
  const uint16_t ifnt = u16(&d[0]);
  // Font index 4 is never written; the indexes above it count from 5.
  const size_t fontIndex = ifnt >= 5 ? ifnt - 1u : ifnt;
  if (fontIndex < fonts.size()) s.font = fonts[fontIndex];
  s.numFmtId = u16(&d[2]);
  const uint16_t protection = u16(&d[4]);
  s.locked = protection & 0x01;
  s.hidden = protection & 0x02;
  const uint8_t align = d[6];
  s.horizontal = HorizontalAlign(std::min<uint8_t>(align & 0x07, 7));
  s.wrap = align & 0x08;
  const uint8_t vertical = (align >> 4) & 0x07;
  s.vertical = vertical <= 4 ? VerticalAlign(vertical) : VerticalAlign::Bottom;
  if (biff8) {
    const uint8_t rotation = d[7];
    // Rotations 0–180 are kept, as is 255; any other value becomes 0.
    s.rotation = rotation <= 180 || rotation == 255 ? rotation : 0;
    s.indent = d[8] & 0x0F;
    s.shrinkToFit = d[8] & 0x10;
    const uint32_t lines = u32(&d[10]), more = u32(&d[14]);
    const uint16_t colors = u16(&d[18]);
    s.border.left = side(lines & 0x0F, (lines >> 16) & 0x7F, palette);
    s.border.right = side((lines >> 4) & 0x0F, (lines >> 23) & 0x7F, palette);
    s.border.top = side((lines >> 8) & 0x0F, more & 0x7F, palette);
    s.border.bottom = side((lines >> 12) & 0x0F, (more >> 7) & 0x7F, palette);
    // grbitDiag: 1 the diagonal down from the top-left corner, 2 the one up, 3 both.
    s.border.diagonal = side((more >> 21) & 0x0F, (more >> 14) & 0x7F, palette);
    // The direction bits are read only when the diagonal has a style, so a styleless diagonal
    // leaves both directions at their defaults.
    if (s.border.diagonal.style != BorderStyle::None) {
      s.border.diagonalDown = (lines >> 30) & 1;
      s.border.diagonalUp = (lines >> 31) & 1;
    }
    s.fill = fill((more >> 26) & 0x3F, colors & 0x7F, (colors >> 7) & 0x7F, palette);
  } else {
    // BIFF5 packs the fill and the four borders into two 32-bit words at offsets 8 and 12, with
    // 3-bit border styles, whereas BIFF8 uses 4-bit styles.
    const uint32_t a = u32(&d[8]), b = u32(&d[12]);
    s.fill = fill((a >> 16) & 0x3F, a & 0x7F, (a >> 7) & 0x7F, palette);
    s.border.bottom = side((a >> 22) & 0x07, (a >> 25) & 0x7F, palette);
    s.border.top = side(b & 0x07, (b >> 9) & 0x7F, palette);
    s.border.left = side((b >> 3) & 0x07, (b >> 16) & 0x7F, palette);
    s.border.right = side((b >> 6) & 0x07, (b >> 23) & 0x7F, palette);
  }
  return s;
}

}  // namespace

// True for every record type it recognises, even when the record is dropped because the cap is
// reached, so the caller treats the record as consumed.
bool BiffStyleReader::take(uint16_t type, std::span<const uint8_t> data) {
  // Bounds on what a damaged stream can make us keep.
  constexpr size_t kMaxRecords = 65536;
  switch (type) {
    case rec::kFont:
      if (fonts_.size() < kMaxRecords) fonts_.push_back(data);
      return true;
    case rec::kFormat:
      if (formats_.size() < kMaxRecords) formats_.push_back(data);
      return true;
    case rec::kXf:
      // One less than the cap, so at most 65535 XFs are kept.
      if (xfs_.size() < kMaxRecords - 1) xfs_.push_back(data);
      return true;
    case rec::kPalette:
      if (data.size() >= 2) {
        // The count is the smallest of the declared count, the 4-byte entries that fit and the 56
        // replaceable slots. A 14-byte record declaring 56 gives min(56, 3, 56) = 3, so entries
        // 8–10 change. The fourth byte of each entry is ignored.
        const size_t count = std::min<size_t>({u16(data.data()), (data.size() - 2) / 4, 56});
        for (size_t i = 0; i < count; ++i) {
          const uint8_t* c = &data[2 + i * 4];
          palette_[8 + i] = 0xFF000000u | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2];
        }
      }
      return true;
    default:
      return false;
  }
}

void BiffStyleReader::finish(uint16_t codePage, Workbook& wb) const {
  // FORMAT layout is a u16 id, then a length (u16 in BIFF8, a byte in BIFF5), then the text. A
  // later record with the same id replaces an earlier one.
  for (auto d : formats_) {
    if (d.size() < 3) continue;
    const uint16_t id = u16(d.data());
    const size_t count = biff8_ ? (d.size() >= 4 ? u16(&d[2]) : 0) : d[2];
    wb.numberFormats[id] = readText(d, biff8_ ? 4 : 3, count, biff8_, codePage);
  }
  std::vector<Font> fonts;
  fonts.reserve(fonts_.size());
  // Fonts are decoded only now, so every colour index resolves against the final palette, whatever
  // the order of the records.
  for (auto d : fonts_) fonts.push_back(readFont(d, biff8_, codePage, palette_));
  wb.styles.clear();
  wb.styles.reserve(xfs_.size() + 1);
  for (auto d : xfs_) wb.styles.push_back(readXf(d, biff8_, fonts, palette_));
  // A workbook without XF records still gets one default style.
  if (wb.styles.empty()) wb.styles.emplace_back();
}

bool BiffLayoutReader::take(uint16_t type, std::span<const uint8_t> d, Sheet& sheet) {
  switch (type) {
    case rec::kColInfo:
      // Once kMaxCols entries are stored, further COLINFO records are ignored. The last column is
      // clamped to the sheet's width, and a record whose first column then lies past it is
      // dropped.
      if (d.size() >= 10 && sheet.columns.size() < kMaxCols) {
        ColumnInfo col;
        col.first = u16(&d[0]);
        col.last = std::min<uint32_t>(u16(&d[2]), kMaxCols - 1);
        if (col.first > col.last) return true;
        // Width is in 1/256 of a character; 2560 gives 10.0.
        col.width = u16(&d[4]) / 256.0;
        col.customWidth = true;
        col.style = u16(&d[6]);
        col.hidden = u16(&d[8]) & 0x01;
        sheet.columns.push_back(col);
      }
      return true;
    case rec::kDefColWidth:
      // In digits, without the margins; STANDARDWIDTH, when present, says it exactly.
      if (d.size() >= 2 && !sawStandardWidth_) sheet.defaultColumnWidth = u16(d.data()) + 8.0 / 7;
      return true;
    case rec::kStandardWidth:
      // A zero STANDARDWIDTH is ignored. Otherwise it wins over DEFCOLWIDTH in either order: it
      // overwrites a DEFCOLWIDTH that came first and sets the flag that blocks one that comes
      // later.
      if (d.size() >= 2 && u16(d.data()) > 0) {
        sheet.defaultColumnWidth = u16(d.data()) / 256.0;
        sawStandardWidth_ = true;
      }
      return true;
    case rec::kDefaultRowHeight:
      // The height at offset 2 is in twips, with the top bit masked off; 300 gives 15.0 points. A
      // zero height leaves the sheet's default unchanged.
      if (d.size() >= 4 && (u16(&d[2]) & 0x7FFF) > 0)
        sheet.defaultRowHeight = (u16(&d[2]) & 0x7FFF) / 20.0;
      return true;
    case rec::kRow:
      if (d.size() >= 16) {
        RowInfo row;
        row.row = u16(&d[0]);
        const uint16_t height = u16(&d[6]);
        const uint16_t flags = u16(&d[12]);
        row.height = (height & 0x7FFF) / 20.0;
        row.hidden = flags & 0x20;
        row.customHeight = flags & 0x40;
        // The row's XF index is stored only when flag 0x80 is set; in BIFF8 just its low 12 bits
        // count.
        if (flags & 0x80) row.style = uint16_t(u16(&d[14]) & (biff8_ ? 0x0FFF : 0xFFFF));
        // A ROW record is compared with the default height known when it arrives, so it is stored
        // only if DEFAULTROWHEIGHT came first or the row differs in some way.
        const bool defaultHeight =
            row.height == 0 || (sheet.defaultRowHeight > 0 && row.height == sheet.defaultRowHeight);
        if (row.customHeight || row.hidden || row.style || !defaultHeight)
          sheet.rows.push_back(row);
      }
      return true;
    case rec::kMergedCells:
      if (d.size() >= 2) {
        // The count is clamped to the 8-byte entries that fit in the record. Entries that are
        // inverted, reach past the last column or cover a single cell are dropped.
        const size_t count = std::min<size_t>(u16(d.data()), (d.size() - 2) / 8);
        for (size_t i = 0; i < count; ++i) {
          const uint8_t* m = &d[2 + i * 8];
          Range r{u16(m), u16(m + 4), u16(m + 2), u16(m + 6)};
          if (r.firstRow <= r.lastRow && r.firstCol <= r.lastCol && r.lastCol < kMaxCols &&
              r.area() > 1)
            sheet.merges.push_back(r);
        }
      }
      return true;
    case rec::kWindow2:
      // Only the first WINDOW2 decides whether panes are frozen; later ones, including a first one
      // too short to read, leave the flag as it is.
      if (!sawWindow_ && d.size() >= 2) frozen_ = u16(d.data()) & 0x08;
      sawWindow_ = true;
      return true;
    case rec::kPane:
      // PANE counts only after a WINDOW2 that set the frozen flag, and only the first usable PANE
      // is kept. A pane with neither rows nor columns is not stored.
      if (frozen_ && d.size() >= 8 && !sheet.frozen) {
        FrozenPane pane;
        pane.cols = std::min<uint32_t>(u16(&d[0]), kMaxCols - 1);
        pane.rows = u16(&d[2]);
        pane.topLeft = CellRef{u16(&d[4]), std::min<uint32_t>(u16(&d[6]), kMaxCols - 1)};
        if (pane.rows > 0 || pane.cols > 0) sheet.frozen = pane;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace orvane::sheet
