#pragma once
// Formatting of a .doc's blocks and runs in the page's fragment, through the shared
// formatting vocabulary: the style attributes of paragraphs and spans, and the attributes
// of list items that carry the document's numbers.
#include <string>
#include <string_view>
#include <vector>

#include "word/doc_lists.h"
#include "word/legacy_word_document.h"
#include "word/style_vocabulary.h"

namespace orvane::word {

// A paragraph's own formatting (alignment, indents, spacing, line height) and its style's
// character formatting.
TextFormatting paragraphFormatting(const DocParagraph& p, const std::vector<std::string>& fonts);

// Character formatting (font, size, colour, weight, slant, lines) of a run; the font is
// the East Asian one when the text holds East Asian characters.
TextFormatting characterFormatting(const CharProps& c, std::string_view text,
                                   const std::vector<std::string>& fonts);
// The same for text that does or does not hold East Asian characters.
TextFormatting characterFormatting(const CharProps& c, bool eastAsianText,
                                   const std::vector<std::string>& fonts);
// Whether UTF-8 `text` holds East Asian characters (from U+2E80 on).
bool holdsEastAsian(std::string_view text);

// Appends ` style="..."` for `formatting`; nothing when it is empty.
void appendStyle(std::string& out, const TextFormatting& formatting);

// Appends the attributes of a list item that carry the number the document gives it.
void appendListLabel(std::string& out, const ListLabel& label);

}  // namespace orvane::word
