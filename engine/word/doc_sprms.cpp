/*
 * Splits property modifier (sprm) groups and applies character and paragraph modifiers to property
 * structs. forEachSprm cuts a group into code and operand pairs. It uses the operand size coded in
 * the top three bits of each code, with special cases for variable lengths. applyCharSprm and
 * applyParaSprm each take one such pair, change one field for each code they know and ignore the
 * rest.
 */
#include "word/doc_sprms.h"

#include <algorithm>

#include "containers/little_endian.h"

namespace orvane::word {
namespace {

constexpr uint16_t kSprmTDefTable = 0xD608;
constexpr uint16_t kSprmPChgTabs = 0xC615;

// A signed 16-bit operand; a shorter operand reads as 0.
int i16(std::span<const uint8_t> b) {
  return b.size() >= 2 ? static_cast<int16_t>(le::u16(b, 0)) : 0;
}

// Word's 16 basic colours (sprmCIco), 0 being automatic.
constexpr uint32_t kIcoColours[17] = {0,        0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF,
                                      0xFF0000, 0xFFFF00, 0xFFFFFF, 0x000080, 0x008080, 0x008000,
                                      0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0};

// 0 and 1 set the value; 0x80 keeps the style's value and 0x81 inverts it; any other byte keeps
// the style's value.
bool toggle(uint8_t op, bool style) {
  switch (op) {
    case 0:
      return false;
    case 1:
      return true;
    case 0x80:
      return style;
    case 0x81:
      return !style;
    default:
      return style;
  }
}

}  // namespace

void forEachSprm(std::span<const uint8_t> group,
                 const std::function<void(uint16_t, std::span<const uint8_t>)>& visit) {
  std::size_t at = 0;
  while (at + 2 <= group.size()) {
    const uint16_t code = le::u16(group, at);
    at += 2;
    std::size_t size = 0;
    std::size_t skip = 0;  // length bytes ahead of the operand proper
    // The top three bits give the operand size: 0 or 1 is one byte, 2, 4 and 5 two bytes, 3 four
    // bytes, 7 three bytes, and 6 variable. For example, 0x2416 >> 13 = 1, one byte.
    switch (code >> 13) {
      case 0:
      case 1:
        size = 1;
        break;
      case 2:
      case 4:
      case 5:
        size = 2;
        break;
      case 3:
        size = 4;
        break;
      case 7:
        size = 3;
        break;
      default:  // 6: variable
        if (code == kSprmTDefTable) {
          if (at + 2 > group.size()) return;
          // The count is of the bytes after it, plus one.
          const std::size_t total = std::max<std::size_t>(std::size_t{le::u16(group, at)} + 1, 2);
          skip = 2;
          size = total - 2;
        } else if (code == kSprmPChgTabs && at < group.size() && group[at] == 255) {
          // Tab changes too long for a count byte: deletions with their close zones
          // (4 bytes each), then additions with their descriptors (3 bytes each).
          std::size_t end = at + 1;
          if (end >= group.size()) return;
          // The 255 marker is part of the operand. With 2 deletions and 1 addition, end goes at +
          // 1 → at + 10 → at + 14, a 14-byte operand.
          end += 1 + 4 * std::size_t{group[end]};
          if (end >= group.size()) return;
          end += 1 + 3 * std::size_t{group[end]};
          size = end - at;
        } else {
          // The usual variable form is a length byte, then that many bytes.
          if (at >= group.size()) return;
          size = std::size_t{group[at]};
          skip = 1;
        }
    }
    // A truncated modifier ends the walk without being visited, as does a group ending within a
    // code.
    if (at + skip + size > group.size()) return;
    visit(code, group.subspan(at + skip, size));
    at += skip + size;
  }
}

void applyCharSprm(CharProps& p, const CharProps& style, uint16_t code,
                   std::span<const uint8_t> op) {
  if (op.empty()) return;
  switch (code) {
    case 0x0835:
      p.bold = toggle(op[0], style.bold);
      break;
    case 0x0836:
      p.italic = toggle(op[0], style.italic);
      break;
    case 0x0837:
    case 0x2A53:  // double strike
      p.strike = toggle(op[0], style.strike);
      break;
    case 0x083C:
      p.hidden = toggle(op[0], style.hidden);
      break;
    case 0x0800:
      p.deleted = op[0] != 0;
      break;
    case 0x0855:
      p.special = op[0] != 0;
      break;
    case 0x2A3E:
      p.underline = op[0] != 0;
      break;
    case 0x2A48:
      // Values 0 to 2 are kept; anything else becomes 0.
      p.vertical = op[0] <= 2 ? op[0] : 0;
      break;
    case 0x4A43:
      p.halfPoints = static_cast<uint16_t>(i16(op));
      break;
    case 0x2A42:
      // Indices 1 to 16 pick a basic colour; 0 or an out-of-range index clears it.
      if (op[0] == 0 || op[0] > 16) {
        p.rgb.reset();
      } else {
        p.rgb = kIcoColours[op[0]];
      }
      break;
    case 0x2A0C:  // highlight, one of the basic colours
      if (op[0] == 0 || op[0] > 16) {
        p.highlight.reset();
      } else {
        p.highlight = kIcoColours[op[0]];
      }
      break;
    case 0x6870:  // COLORREF: red, green, blue, automatic flag
      if (op.size() < 4) break;
      // A fourth byte of 0xFF clears the colour.
      if (op[3] == 0xFF) {
        p.rgb.reset();
      } else {
        // Bytes 12 34 56 00 give 0x123456.
        p.rgb = (uint32_t{op[0]} << 16) | (uint32_t{op[1]} << 8) | op[2];
      }
      break;
    case 0x4A4F:
      p.font = static_cast<uint16_t>(i16(op));
      break;
    case 0x4A50:
      p.eastAsianFont = static_cast<uint16_t>(i16(op));
      break;
    case 0x6A03:
      if (op.size() >= 4) p.picture = le::u32(op, 0);
      break;
    default:
      break;
  }
}

void applyParaSprm(ParaProps& p, uint16_t code, std::span<const uint8_t> op) {
  if (op.empty()) return;
  switch (code) {
    case 0x2403:
    case 0x2461:
      p.jc = op[0];
      break;
    case 0x840F:
    case 0x845E:
      p.left = i16(op);
      break;
    case 0x840E:
    case 0x845D:
      p.right = i16(op);
      break;
    case 0x8411:
    case 0x8460:
      p.firstLine = i16(op);
      break;
    case 0xA413:
      p.before = static_cast<uint16_t>(i16(op));
      break;
    case 0xA414:
      p.after = static_cast<uint16_t>(i16(op));
      break;
    case 0x6412:  // LSPD: line, whether it is a multiple of single spacing (240)
      if (op.size() >= 4) {
        const int line = i16(op);
        const int multiple = i16(op.subspan(2));
        p.lineTwips.reset();
        p.lineMultiple.reset();
        if (multiple == 1 && line > 0) {
          p.lineMultiple = line / 240.0;
        } else if (line < 0) {
          p.lineTwips = -line;  // exactly
        } else if (multiple == 0 && line > 0) {
          p.lineTwips = line;  // at least: shown as that pitch, as a .docx's is
        }
      }
      break;
    case 0x460B:
      p.ilfo = static_cast<uint16_t>(i16(op));
      break;
    case 0x260A:
      p.ilvl = op[0];
      break;
    case 0x2640:
      p.outline = op[0];
      break;
    case 0x2416:
      p.inTable = op[0] != 0;
      break;
    case 0x2417:
      p.ttp = op[0] != 0;
      break;
    case 0x244B:
      p.innerCell = op[0] != 0;
      break;
    case 0x244C:
      p.innerTtp = op[0] != 0;
      break;
    case 0x3404:
      p.headerRow = op[0] != 0;
      break;
    case 0x6649:
      // The nesting depth is capped at 64.
      if (op.size() >= 4) p.itap = static_cast<int>(std::min<uint32_t>(le::u32(op, 0), 64));
      break;
    case 0xD608:
      // The definition stays a view into the group's operand.
      p.tableDef = op;
      break;
    case 0xD62B:
      // At most 64 merges are kept, each from the first two operand bytes.
      if (op.size() >= 2 && p.vertMerges.size() < 64) p.vertMerges.emplace_back(op[0], op[1]);
      break;
    default:
      break;
  }
}

}  // namespace orvane::word
