#pragma once
// Drawing one slide as SVG text, in a coordinate space whose unit is the point.
//
// The drawing is safe to put into a page as markup: every text and attribute is escaped,
// colours are used only in the form "#" and six hex digits, pictures only as base64 data
// URIs of common image types, and nothing in it refers to anything outside itself.
#include <string>
#include <string_view>

#include "slides/slide_model.h"

namespace orvane::slides {

class TextMeasurer;

// The <svg> element of the slide: view box 0 0 W/12700 H/12700, width and height the same
// numbers (scale it with CSS: width 100%, height auto). Table cells are fitted here with
// `measurer` (none: the width estimate); shape text is drawn as it was fitted at load.
std::string renderSlide(const SlideRecord& slide, const TextMeasurer* measurer = nullptr);

// True for "#" followed by exactly six hexadecimal digits.
bool isHexColor(std::string_view color);

// True for "data:image/TYPE;base64,DATA" with TYPE one the drawing shows (png, jpeg, jpg,
// gif, bmp, webp) and DATA nothing but base64 characters.
bool isDrawableImage(std::string_view dataUri);

}  // namespace orvane::slides
