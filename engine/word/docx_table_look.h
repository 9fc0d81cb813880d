#pragma once
// The conditional parts of a table style (w:tblStylePr: header and total rows, first and
// last columns, banded rows and columns, corner cells) that apply to each cell, as the
// table's w:tblLook switches them on.
#include <cstddef>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "word/docx_styles.h"

namespace orvane::word {

// How a part's borders reach a cell: a part for whole rows (its left and right edges are
// the table's, insideV between its cells), for whole columns (insideH between rows), or
// for one cell (its four sides).
enum class PartShape { kTable, kRow, kColumn, kCell };

struct StylePart {
  pugi::xml_node tcPr;  // the part's cell properties (may be empty)
  pugi::xml_node rPr;   // the part's run properties (may be empty)
  PartShape shape;
};

// Where a cell lies: rows [row, rowEnd) and columns [column, columnEnd) of the grid.
struct CellPlace {
  std::size_t row, rowEnd, rows;
  int column, columnEnd, columns;
  bool firstRow() const { return row == 0; }
  bool lastRow() const { return rowEnd >= rows; }
  bool firstColumn() const { return column == 0; }
  bool lastColumn() const { return columnEnd >= columns; }
};

class TableStyleParts {
 public:
  TableStyleParts(pugi::xml_node tblPr, const DocxStyles& styles);
  // The parts of the table's style for the cell, in the order they apply (later ones win).
  std::vector<StylePart> forCell(const CellPlace& place) const;
  // Whether any part the table uses gives cell borders.
  bool anyBorders() const { return anyBorders_; }

 private:
  // Each part type's cell and run properties, the base style's first.
  struct Properties {
    pugi::xml_node tcPr, rPr;
  };
  std::map<std::string, std::vector<Properties>, std::less<>> parts_;
  bool firstRow_ = false, lastRow_ = false, firstColumn_ = false, lastColumn_ = false;
  bool rowBands_ = false, columnBands_ = false;
  int rowBandSize_ = 1, columnBandSize_ = 1;
  bool anyBorders_ = false;
};

}  // namespace orvane::word
