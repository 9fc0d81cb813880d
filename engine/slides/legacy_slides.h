#pragma once
// Legacy decks laid out as slides: each slide's drawing as its shapes, or, for a file
// without drawings, its lines as one text block on a blank white slide, half an inch in
// from every edge.
#include <string>
#include <string_view>
#include <vector>

#include "slides/legacy_ppt_reader.h"
#include "slides/slide_model.h"

namespace orvane::slides {

// Lines longer than this many code points are cut into pieces of this length.
inline constexpr std::size_t kLegacyLineChunk = 46;

// The text cut into consecutive pieces of at most kLegacyLineChunk code points (never
// inside a character); the empty text gives no piece.
std::vector<std::string> chunkLegacyLine(const std::string& text);

// The caption of the box standing for a picture the page cannot draw (a metafile).
inline constexpr std::string_view kLegacyPictureNotice =
    "该图片格式暂不支持预览（如 EMF/WMF 矢量图）";

// One SlideRecord per legacy slide, with no editable texts. With drawings, each shape
// with its text broken to its box (measured by `measurer`; none: the estimate).
// Without: a slide without lines has no shapes; more than 20 lines are drawn at 14 pt,
// otherwise 18 pt.
std::vector<SlideRecord> legacySlideRecords(const LegacyDeck& deck,
                                            const TextMeasurer* measurer = nullptr);

}  // namespace orvane::slides
