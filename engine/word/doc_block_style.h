#pragma once
// Formatting of a .doc's blocks and runs in the page's fragment: the attributes of
// paragraphs, spans and list items, and the frame of the header and footer.
#include <string>
#include <string_view>
#include <vector>

#include "word/doc_lists.h"
#include "word/legacy_word_document.h"

namespace orvane::word {

// Appends the attributes of a paragraph's start tag (alignment, indents, spacing, line
// height, the style's font), each with a leading space; nothing when it has none.
void appendBlockStyle(std::string& out, const DocParagraph& p,
                      const std::vector<std::string>& fonts);

// Appends the attributes of a span for what a run sets beyond its paragraph style (font,
// size, colour); nothing when it sets nothing more.
void appendRunStyle(std::string& out, const CharProps& run, const CharProps& paragraphStyle,
                    std::string_view text, const std::vector<std::string>& fonts);

// Appends the attributes of a list item that carry the number the document gives it.
void appendListLabel(std::string& out, const ListLabel& label);

// Appends the header (or footer) content, shown apart from the body and read only.
void appendHeaderFooter(std::string& out, const std::string& content, bool header);

}  // namespace orvane::word
