#pragma once
// List items new to a list of a patched .docx: each is a copy of a neighbouring item's
// paragraph (its style, numbering and indents) holding what the page shows, at the
// neighbour's level or below it, and the lists nested inside it follow on the same
// numbering, one level deeper each.
#include <pugixml.hpp>
#include <string>

#include "word/docx_block_writer.h"

namespace orvane::word {

// `item` (a page li) written after the neighbour's paragraph `neighbour` (a w:p), `deeper`
// levels below it, with the items of the lists nested in it.
std::string writeItemLikeNeighbour(pugi::xml_node neighbour, pugi::xml_node item, int deeper,
                                   BlockWriterParts& parts);

}  // namespace orvane::word
