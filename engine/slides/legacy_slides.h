#pragma once
// Legacy decks laid out as slides: each slide's lines become one text block on a blank
// white slide, half an inch in from every edge.
#include <string>
#include <vector>

#include "slides/legacy_ppt_reader.h"
#include "slides/slide_model.h"

namespace orvane::slides {

// Lines longer than this many code points are cut into pieces of this length.
inline constexpr std::size_t kLegacyLineChunk = 46;

// The text cut into consecutive pieces of at most kLegacyLineChunk code points (never
// inside a character); the empty text gives no piece.
std::vector<std::string> chunkLegacyLine(const std::string& text);

// One SlideRecord per legacy slide, with no editable texts. A slide without lines has no
// shapes; more than 20 lines are drawn at 14 pt, otherwise 18 pt.
std::vector<SlideRecord> legacySlideRecords(const LegacyDeck& deck);

}  // namespace orvane::slides
