#pragma once
// A new .docx package holding everything the Word page shows, for a page that did not come
// from a .docx (a legacy .doc): headings with outline levels, formatting, numbered lists,
// tables, links and pictures. A4 with one-inch margins.
#include <cstdint>
#include <vector>

#include "word/page_markup.h"

namespace orvane::word {

std::vector<std::uint8_t> writePagePackage(const PageContent& page);

}  // namespace orvane::word
