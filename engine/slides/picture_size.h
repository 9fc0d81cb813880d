#pragma once
// The pixel size of a picture held as a base64 data URI, read from its header (PNG, GIF,
// BMP, JPEG): what a tiled picture fill needs to size its tiles.
#include <string_view>
#include <utility>

namespace orvane::slides {

// Width and height in pixels; {0, 0} when the header cannot be read.
std::pair<int, int> pictureSize(std::string_view dataUri);

}  // namespace orvane::slides
