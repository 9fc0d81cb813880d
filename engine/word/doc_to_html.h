#pragma once
// A Word 97-2003 document (.doc) as the same HTML fragment the .docx converter gives the
// page: headings, lists with the document's numbers, formatted runs, links, pictures,
// tables with merged and nested cells, notes, and the header and footer shown apart.
#include <cstdint>
#include <span>

#include "word/docx_page_package.h"
#include "word/docx_to_html.h"

namespace orvane::word {

// Throws as readLegacyWord does.
DocxHtml convertDocToHtml(std::span<const std::uint8_t> bytes);

// What a save of the .doc's page keeps from the original: page size and margins, header
// and footer, and the originals of the pictures the page cannot draw. Throws as
// readLegacyWord does.
PageSource docPageSource(std::span<const std::uint8_t> bytes);

// A .doc (a compound file) or a .docx package as the page's fragment.
DocxHtml convertWordToHtml(std::span<const std::uint8_t> bytes);

}  // namespace orvane::word
