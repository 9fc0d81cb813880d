#pragma once
// A floating text box: where it stands and how text flows round it, and the run that draws
// it in WordprocessingML (a DrawingML anchor holding a text box shape).
#include <string>
#include <string_view>

namespace orvane::word {

// On the page, each paragraph of a text box carries the box's number in this attribute.
inline constexpr const char* kTextBoxAttribute = "data-ov-text-box";

struct TextBoxFrame {
  // What the offsets are measured from: the margin, the page, or across the column and
  // down from the paragraph the box is anchored in.
  enum class From { Margin, Page, Text };
  int leftTwips = 0, topTwips = 0, widthTwips = 0, heightTwips = 0;
  From horizontal = From::Margin, vertical = From::Margin;
  enum class Wrap { Around, TopAndBottom, None } wrap = Wrap::Around;
  bool behindText = false;  // with Wrap::None: under the text rather than over it
};

// A w:r holding the box with `paragraphs` (w:p elements) as its content; `id` is unique
// among the document's drawings.
std::string textBoxRun(const TextBoxFrame& frame, std::string_view paragraphs, int id);

}  // namespace orvane::word
