#pragma once
// Property modifiers (sprms) of Word 97-2003 files: walking a group of them, and what the
// reader takes from them for characters, paragraphs and table rows.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace orvane::word {

// Calls `visit(code, operand)` for every sprm of `group` whose operand lies inside it;
// stops at the first one that runs past its end.
void forEachSprm(std::span<const uint8_t> group,
                 const std::function<void(uint16_t, std::span<const uint8_t>)>& visit);

struct CharProps {
  bool bold = false, italic = false, underline = false, strike = false;
  bool hidden = false;                // vanished text, not shown
  bool deleted = false;               // deleted under tracked changes
  bool special = false;               // the character is a picture, note mark or field character
  int vertical = 0;                   // 1 superscript, 2 subscript
  int halfPoints = 0;                 // 0: not given
  std::optional<uint32_t> rgb;        // 0xRRGGBB
  std::optional<uint32_t> highlight;  // 0xRRGGBB
  int font = -1, eastAsianFont = -1;  // font table indices
  std::optional<uint32_t> picture;    // offset of the picture in the Data stream
};

// Applies one character sprm. Toggles relative to the style take their base from `style`.
void applyCharSprm(CharProps& props, const CharProps& style, uint16_t code,
                   std::span<const uint8_t> operand);

struct ParaProps {
  int jc = -1;  // 0 left, 1 centre, 2 right, 3 justified; -1 not given
  std::optional<int> left, right, firstLine, before, after;  // twips
  std::optional<int> lineTwips;                              // exact or least line height
  std::optional<double> lineMultiple;                        // relative line height
  int ilfo = 0, ilvl = 0;
  int outline = 9;  // 0-8 heading levels 1-9; 9 body text
  bool inTable = false, ttp = false, innerCell = false, innerTtp = false;
  int itap = 0;                       // table depth
  bool headerRow = false;             // a row repeated at the top of each page
  std::span<const uint8_t> tableDef;  // the row's sprmTDefTable operand, when it ends a row
  std::vector<std::pair<int, int>> vertMerges;  // sprmTVertMerge: cell index, merge kind
};

void applyParaSprm(ParaProps& props, uint16_t code, std::span<const uint8_t> operand);

}  // namespace orvane::word
