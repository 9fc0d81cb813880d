#pragma once
// Cell borders of a .docx table as the page shows them: the table style's borders, the
// table's own, those of the style's conditional parts that apply to the cell and the cell's
// own, resolved per cell side into checked style text ("0.5pt solid #000000" or "none").
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "word/docx_styles.h"
#include "word/docx_table_look.h"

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
  // `partBorders`: whether the style's conditional parts the table uses give any.
  TableBorders(pugi::xml_node tbl, const DocxStyles& styles, bool partBorders);
  // Whether the document says anything about this table's borders.
  bool known() const { return table_.any() || partBorders_ || cellsHaveBorders_; }
  // "border-top:…;border-left:…;border-bottom:…;border-right:…" for the cell at `place`,
  // under the style's `parts` that apply to it; empty when the document gives the table no
  // borders.
  std::string cellStyle(pugi::xml_node tcPr, const CellPlace& place,
                        const std::vector<StylePart>& parts) const;

 private:
  const DocxStyles& styles_;
  BorderSet table_;
  bool partBorders_ = false;
  bool cellsHaveBorders_ = false;
};

}  // namespace orvane::word
