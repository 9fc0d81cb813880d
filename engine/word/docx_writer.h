#pragma once
// Writing the Word page as a new .docx package: paragraphs (three heading levels, line
// breaks) and simple tables of plain cell texts, nothing else.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "word/word_error.h"

namespace orvane::word {

// One paragraph of a table cell or of the body. Text is UTF-8; "\n", "\r\n", "\r",
// U+000B and U+000C each become a line break; characters XML 1.0 cannot carry are
// dropped.
struct DocxParagraph {
  std::string text;
  int headingLevel = 0;  // 1, 2, 3 → Heading1-3; 0 and anything else → plain paragraph
  int spaceAfter = -1;   // twentieths of a point below the paragraph; -1 = not written
};

struct DocxCell {
  std::vector<std::string> paragraphs;  // each written as one paragraph of the cell
};

struct DocxBodyItem {
  enum class Kind { Paragraph, Table } kind = Kind::Paragraph;
  DocxParagraph paragraph;                  // Kind::Paragraph
  std::vector<std::vector<DocxCell>> rows;  // Kind::Table; rows may differ in length
};

using DocxItem = DocxBodyItem;
using DocxItems = std::vector<DocxBodyItem>;

// Parses the item list from JSON (nlohmann-json). The shape, in lower camel case:
//
//   [
//     {"kind": "paragraph", "text": "Report", "headingLevel": 1, "spaceAfter": 120},
//     {"kind": "paragraph", "text": "line one\nline two", "spaceAfter": 120},
//     {"kind": "table", "rows": [["a", "b", "c"],
//                                [["first paragraph", "second paragraph"], "d"]]},
//     {"kind": "paragraph", "text": "（空文档）"}
//   ]
//
// "headingLevel" (0-6) and "spaceAfter" (a whole number ≥ 0) may be left out. A cell is a
// string (one paragraph) or an array of strings (one paragraph each). Throws WordError
// naming the fault for anything else (not JSON, an unknown kind, a wrong type).
DocxItems docxItemsFromJson(std::string_view json);

// The package bytes (deflate-compressed ZIP). Never fails on its input: an empty list
// gives the single paragraph "（空文档）"; a table without cells is left out; a cell
// without paragraphs gets an empty one. Levels 4-6 are written as plain paragraphs.
std::vector<std::uint8_t> writeDocxPackage(const DocxItems& items);

}  // namespace orvane::word
