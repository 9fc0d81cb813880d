#pragma once
// Patching a WordprocessingML table from its edited page table: the table, row and cell
// properties stay, and only the paragraphs of edited cells change.
#include <pugixml.hpp>

#include "word/docx_block_writer.h"

namespace orvane::word {

// Changes `table` (a w:tbl) in place. Returns false when the page table's rows and cells
// no longer line up with the original's (rows or cells added or removed): the caller then
// writes the page table anew.
bool patchTable(pugi::xml_node table, pugi::xml_node pageTable, BlockWriterParts& parts);

// Whether the converter shows this body element on the page (a paragraph with visible
// text or an object, a table); empty paragraphs and markers are not shown.
bool showsOnPage(pugi::xml_node element);

}  // namespace orvane::word
