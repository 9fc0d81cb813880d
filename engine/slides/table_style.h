#pragma once
// Table styles: the deck's own (ppt/tableStyles.xml) and the built-in ones a table names
// by id, applied to each cell by its place (header row, banded rows, first column…).
#include <optional>
#include <string>

#include "slides/colors.h"
#include "slides/slide_model.h"

namespace orvane::slides {

// What a table's style gives one cell; applied beneath the cell's own properties.
struct CellLook {
  std::optional<ColorValue> fill;
  std::optional<std::string> textColor;
  bool bold = false;
  LineStyle left, right, top, bottom;  // empty colour: no border
};

// The style of a `tbl`, ready to be asked for each cell.
class TableStyle {
 public:
  TableStyle(DeckContext& context, const Element& tbl);
  CellLook cell(std::size_t row, std::size_t col, std::size_t rows, std::size_t cols) const;

 private:
  DeckContext& context_;
  std::shared_ptr<const xml::Document> definition_;  // the tblStyle element's document
  std::optional<Element> style_;
  bool firstRow_ = false, lastRow_ = false, firstCol_ = false, lastCol_ = false;
  bool bandRow_ = false, bandCol_ = false;
};

// The built-in style definitions known by id (the Themed, Light, Medium and Dark
// families and the plain ones), as tblStyle XML; empty for an unknown id.
std::string builtInTableStyle(std::string_view styleId);

}  // namespace orvane::slides
