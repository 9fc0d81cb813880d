#pragma once
// Patching one WordprocessingML paragraph to hold what an edited page block shows, keeping
// everything the edit did not reach: the paragraph properties, the runs outside the changed
// stretch byte for byte in the tree, bookmarks, fields and comment marks, and pictures, note
// references and check boxes that still stand on the page.
#include <pugixml.hpp>

#include "word/docx_block_writer.h"

namespace orvane::word {

struct ParagraphCopy {
  bool first = true;  // the first of the page blocks made from this paragraph
  bool last = true;   // the last of them; only it keeps a section break
};

// Changes `paragraph` (a w:p) in place so that its text and the formatting the page can show
// match `block`. The changed stretch is what lies between the longest common beginning and
// end; new text there takes the properties of the run it was typed into, with bold, italic,
// underline, strike, sub/superscript, colour, background, size and font as the page has
// them, and a link the page added becomes a hyperlink (its relationship from `parts`; without
// parts the text stays unlinked). Returns false when the block shows exactly what the
// paragraph holds (nothing changed).
bool patchParagraph(pugi::xml_node paragraph, pugi::xml_node block, ParagraphCopy copy = {},
                    BlockWriterParts* parts = nullptr);

}  // namespace orvane::word
