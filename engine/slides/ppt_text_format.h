#pragma once
// Text formats of .ppt presentations: the paragraph and character exceptions of style
// records and of the masters' text styles, the slide colour scheme they index, and the
// document's font list they name typefaces from.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "slides/legacy_ppt_reader.h"
#include "slides/ppt_records.h"

namespace orvane::slides::ppt {

// The colour scheme of a slide: background, text, shadow, title, fill, accent ×3.
using Scheme = std::array<std::string, 8>;
extern const Scheme kDefaultScheme;

std::string hexColor(uint8_t r, uint8_t g, uint8_t b);

// Typefaces of the document's font collection, by font index.
using FontList = std::vector<std::string>;

// Reads the FontEntityAtoms of a FontCollectionContainer (at most 256 names).
FontList readFontCollection(const Stream& s, const PptRecord& collection);

struct ParagraphFormat {
  std::optional<bool> hasBullet;
  std::optional<char32_t> bulletChar;
  std::optional<std::string> bulletColor;
  std::optional<std::string> bulletFont;
  std::optional<double> bulletSize;  // percent of the text size
  std::optional<std::string> align;
  // As stored: ≥ 0 a percentage, < 0 minus master units (1/576 inch).
  std::optional<int16_t> lineSpacing, spaceBefore, spaceAfter;
  std::optional<int16_t> leftMargin, indent;  // master units
  void overlay(const ParagraphFormat& top);
};

struct CharacterFormat {
  std::optional<bool> bold, italic, underline;
  std::optional<int> size;  // points
  std::optional<std::string> color;
  std::optional<std::string> font, eastAsianFont, symbolFont;
  void overlay(const CharacterFormat& top);
};

// Reads a TextPFException at `at`, advancing past it; `at` lands past the record's end
// when it is cut short (the caller then stops).
ParagraphFormat readParagraphFormat(const Stream& s, uint64_t& at, const Scheme& scheme,
                                    const FontList& fonts);
CharacterFormat readCharacterFormat(const Stream& s, uint64_t& at, const Scheme& scheme,
                                    const FontList& fonts);

// The masters' text styles: per text type, per level (0-4).
struct LevelStyle {
  ParagraphFormat pf;
  CharacterFormat cf;
};
using MasterStyles = std::map<uint16_t, std::array<LevelStyle, 5>>;

// Reads a TextMasterStyleAtom over the levels of its text type in `into`.
void readMasterStyle(const Stream& s, const PptRecord& r, const Scheme& scheme,
                     const FontList& fonts, MasterStyles& into);

// The master style a text type starts from: center title and title take the title's,
// the body kinds the body's, anything else "other" (4).
uint16_t baseStyleOf(uint32_t kind);

// A paragraph's spacing as stored, for the slide model: a percentage or points.
LegacySpacing spacingOf(int16_t stored);

}  // namespace orvane::slides::ppt
