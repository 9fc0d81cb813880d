#pragma once
// Cell borders of a .docx table as the page shows them: the table style's borders, the
// table's own, the style's first-row borders and each cell's own, resolved per cell side
// into checked style text ("0.5pt solid #000000" or "none").
#include <optional>
#include <pugixml.hpp>
#include <string>

#include "word/docx_styles.h"

namespace orvane::word {

// Top, left, bottom, right, then the lines between rows and between columns.
struct BorderSet {
  std::optional<std::string> side[6];
  bool any() const;
};

enum BorderSide { kTop, kLeft, kBottom, kRight, kInsideH, kInsideV };

// One border element (w:top, w:insideH, ...) as style text; nullopt when unreadable.
std::optional<std::string> borderValue(pugi::xml_node border, const DocxStyles& styles);

// Reads the sides a w:tblBorders or w:tcBorders element gives over those in `into`.
void readBorders(pugi::xml_node borders, const DocxStyles& styles, BorderSet& into);

class TableBorders {
 public:
  TableBorders(pugi::xml_node tbl, const DocxStyles& styles);
  // Whether the document says anything about this table's borders.
  bool known() const { return table_.any() || firstRow_.any() || cellsHaveBorders_; }
  // "border-top:…;border-right:…;border-bottom:…;border-left:…" for the cell at the given
  // place in the grid; empty when the document gives the table no borders.
  std::string cellStyle(pugi::xml_node tcPr, bool firstRow, bool lastRow, bool firstColumn,
                        bool lastColumn) const;

 private:
  const DocxStyles& styles_;
  BorderSet table_;
  BorderSet firstRow_;  // the style's borders for the header row, where the table asks
  bool cellsHaveBorders_ = false;
};

}  // namespace orvane::word
