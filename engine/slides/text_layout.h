#pragma once
// Laying out a text body in its box: paragraphs of styled runs broken into lines, bullets
// and numbers by level, indents, spacing, alignment, anchoring, insets, vertical text and
// autofit.
#include <string>
#include <vector>

#include "slides/slide_model.h"
#include "slides/text_style.h"

namespace orvane::slides {

class TextMeasurer;

// A run with every property resolved; text "\n" stands for a line break.
struct StyledRun {
  std::string text;
  TextSpan style;  // text unused
  bool allCaps = false;
};

struct StyledParagraph {
  ParaProps props;  // resolved through the whole chain
  int level = 0;    // 0 to 8
  std::vector<StyledRun> runs;
  TextSpan endStyle;  // the size an empty paragraph takes
  // Bullet as drawn (resolved typeface and colour), or empty text for none.
  TextSpan bullet;
};

// The text of an auto-numbered paragraph: "3.", "iv)", "(C)"… for the scheme's number.
std::string autoNumberText(const std::string& scheme, int number);

// Lays the paragraphs out in a box of `width` × `height` points.
TextBlock layoutText(std::vector<StyledParagraph> paragraphs, const BodyProps& body, double width,
                     double height, const TextMeasurer* measurer);

}  // namespace orvane::slides
