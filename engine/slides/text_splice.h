#pragma once
// Replacing the texts of some elements of a part in the part's own bytes, so that a save
// changes a slide only where its texts changed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "containers/xml_tree.h"

namespace orvane::slides {

struct TextReplacement {
  xml::Element element;  // of the document parsed from the source
  std::string text;      // the new text content, unescaped
};

// The source with each element's content replaced by its escaped text and every other
// byte kept. Nothing when an element cannot be located in the source or holds anything
// but text (the caller then serialises the tree instead).
std::optional<std::string> spliceTexts(std::string_view source,
                                       const std::vector<TextReplacement>& replacements);

}  // namespace orvane::slides
