#pragma once
// A shape's text body read with everything it inherits (master text styles, layout and
// master placeholders, the shape style's font, its own list styles, paragraphs and runs)
// and laid out in its box.
#include <optional>
#include <string>

#include "slides/slide_model.h"
#include "slides/text_style.h"
#include "slides/xml_query.h"

namespace orvane::slides {

// What a table cell's text takes from its table: the table style's text look beneath the
// cell's own, and the cell's margins in place of the body's insets.
struct CellText {
  RunProps look;
  BodyProps body;
};

// The shape's text laid out in a box of `width` × `height` points. `ph` is the shape's
// placeholder element, if any. The slide being assembled is the context's (textLayout,
// slideNumber).
TextBlock readTextBody(DeckContext& context, const Element& shape, const Element& txBody,
                       const std::optional<Element>& ph, double width, double height,
                       const CellText* cell = nullptr);

// The text a date field shows for `day` ("YYYY-MM-DD"): "12/16/2026", or in the Chinese
// form "2026年12月16日" when the stored text is written so.
std::string dateFieldText(const std::string& day, std::string_view storedText);

// Today as "YYYY-MM-DD" in local time.
std::string todayText();

}  // namespace orvane::slides
