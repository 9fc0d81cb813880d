/*
 * Reads a table's w:tblLook switches and the conditional parts of its table style, then says which
 * parts reach a given cell. The constructor walks the style chain through forChain and files each
 * part's cell and run properties under its w:type, with the style's own ones as "wholeTable". It
 * also picks up the band sizes, and the table's own tblPr sets them last. forCell combines the
 * switches with the cell's place to choose the whole-table part, a band, header and total rows and
 * columns, and corner cells, in an order where later parts win.
 */
#include "word/docx_table_look.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace orvane::word {
namespace {

// One switch of w:tblLook: its own attribute, else its bit in the older hexadecimal val.
bool lookFlag(pugi::xml_node look, const char* name, unsigned long bit) {
  if (const pugi::xml_attribute a = look.attribute(name)) {
    const std::string_view v = a.value();
    return v == "1" || v == "true" || v == "on";
  }
  // An attribute that is present decides alone, even when it is "0". Otherwise the bit is read
  // from w:val as hex: for example, "04A0" is 0x4A0, which sets 0x20, 0x80 and 0x400, that is
  // firstRow, firstColumn and noVBand.
  return (std::strtoul(look.attribute("w:val").value(), nullptr, 16) & bit) != 0;
}

// A value that does not parse counts as 1, and 0 is raised to 1, so forCell never divides by zero.
// An absent element keeps `current`, so only a layer that sets the size overrides the ones before
// it.
int bandSize(pugi::xml_node tblPr, const char* name, int current) {
  if (auto size = childVal(tblPr, name)) return std::clamp(parseInt(*size).value_or(1), 1, 1000);
  return current;
}

}  // namespace

TableStyleParts::TableStyleParts(pugi::xml_node tblPr, const DocxStyles& styles) {
  // Without a look the table asks for none of the conditional parts.
  if (const pugi::xml_node look = tblPr.child("w:tblLook")) {
    firstRow_ = lookFlag(look, "w:firstRow", 0x20);
    lastRow_ = lookFlag(look, "w:lastRow", 0x40);
    firstColumn_ = lookFlag(look, "w:firstColumn", 0x80);
    lastColumn_ = lookFlag(look, "w:lastColumn", 0x100);
    // The look names the switches that turn banding off, so they are negated here.
    rowBands_ = !lookFlag(look, "w:noHBand", 0x200);
    columnBands_ = !lookFlag(look, "w:noVBand", 0x400);
  }
  const auto styleId = childVal(tblPr, "w:tblStyle");
  // Without a style, parts_ stays empty, both band sizes stay 1 and anyBorders_ stays false.
  if (!styleId) return;
  styles.forChain(*styleId, [&](const StyleInfo& s) {
    const pugi::xml_node styleTblPr = s.node.child("w:tblPr");
    rowBandSize_ = bandSize(styleTblPr, "w:tblStyleRowBandSize", rowBandSize_);
    columnBandSize_ = bandSize(styleTblPr, "w:tblStyleColBandSize", columnBandSize_);
    // The style's own cell and run properties are its whole-table part.
    auto keep = [&](std::string_view type, pugi::xml_node part) {
      const pugi::xml_node tcPr = part.child("w:tcPr"), rPr = part.child("w:rPr");
      // Parts with neither property set are dropped. A type seen in several styles of the chain
      // gets one entry per style, in the order forChain visits them, and forCell emits them all.
      if (tcPr || rPr) parts_[std::string(type)].push_back({tcPr, rPr});
    };
    keep("wholeTable", s.node);
    for (pugi::xml_node part = s.node.child("w:tblStylePr"); part;
         part = part.next_sibling("w:tblStylePr")) {
      // A part with no w:type is filed under an empty key, which forCell never asks for.
      keep(part.attribute("w:type").value(), part);
    }
  });
  // These run after the chain so the table's own band sizes win over its style's.
  rowBandSize_ = bandSize(tblPr, "w:tblStyleRowBandSize", rowBandSize_);
  columnBandSize_ = bandSize(tblPr, "w:tblStyleColBandSize", columnBandSize_);
  for (const auto& [type, nodes] : parts_) {
    if (type == "wholeTable") continue;  // the table's borders come from w:tblBorders
    for (const Properties& p : nodes) anyBorders_ = anyBorders_ || p.tcPr.child("w:tcBorders");
  }
}

// Returns nothing when the table has no style parts.
std::vector<StylePart> TableStyleParts::forCell(const CellPlace& place) const {
  std::vector<StylePart> out;
  if (parts_.empty()) return out;
  auto add = [&](std::string_view type, PartShape shape) {
    if (auto it = parts_.find(type); it != parts_.end()) {
      for (const Properties& p : it->second) out.push_back({p.tcPr, p.rPr, shape});
    }
  };
  const bool headRow = firstRow_ && place.firstRow(), totalRow = lastRow_ && place.lastRow();
  const bool headColumn = firstColumn_ && place.firstColumn();
  const bool totalColumn = lastColumn_ && place.lastColumn();
  add("wholeTable", PartShape::kTable);
  // Bands count from the first row and column that are not a header.
  if (columnBands_ && !headColumn && !totalColumn) {
    // Example: with firstColumn_ on and a band size of 2, column 3 gives index 2, and 2/2 % 2 is
    // 1, so "band2Vert". Column 1 gives index 0, so "band1Vert".
    const int index = place.column - (firstColumn_ ? 1 : 0);
    add(index / columnBandSize_ % 2 == 0 ? "band1Vert" : "band2Vert", PartShape::kColumn);
  }
  if (rowBands_ && !headRow && !totalRow) {
    // The row 0 header is excluded just above whenever firstRow_ is on, so this subtraction cannot
    // wrap below zero.
    const std::size_t index = place.row - (firstRow_ ? 1 : 0);
    add(index / static_cast<std::size_t>(rowBandSize_) % 2 == 0 ? "band1Horz" : "band2Horz",
        PartShape::kRow);
  }
  // Row and column parts come after the bands, and corner cells come last, so a corner part
  // overrides both.
  if (headRow) add("firstRow", PartShape::kRow);
  if (totalRow) add("lastRow", PartShape::kRow);
  if (headColumn) add("firstCol", PartShape::kColumn);
  if (totalColumn) add("lastCol", PartShape::kColumn);
  if (headRow && headColumn) add("nwCell", PartShape::kCell);
  if (headRow && totalColumn) add("neCell", PartShape::kCell);
  if (totalRow && headColumn) add("swCell", PartShape::kCell);
  if (totalRow && totalColumn) add("seCell", PartShape::kCell);
  return out;
}

}  // namespace orvane::word
