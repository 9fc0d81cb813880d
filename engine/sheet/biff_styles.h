#pragma once
// The formatting records of a BIFF5 or BIFF8 workbook: number formats (FORMAT), fonts
// (FONT), cell formats (XF) and the palette (PALETTE) in the workbook globals, and the
// layout records of a sheet (column widths, row heights, merged cells, frozen panes).
#include <cstdint>
#include <span>
#include <vector>

#include "sheet/colors.h"
#include "sheet/workbook.h"

namespace orvane::sheet {

// Gathers the globals' formatting records; the palette may follow the records that refer
// to it, so colours are resolved at the end.
class BiffStyleReader {
 public:
  explicit BiffStyleReader(bool biff8) : biff8_(biff8) {}
  // Takes the record if it is one of FONT, FORMAT, XF or PALETTE.
  bool take(uint16_t type, std::span<const uint8_t> data);
  // Fills workbook.styles and workbook.numberFormats, texts decoded in `codePage` (BIFF5).
  void finish(uint16_t codePage, Workbook& workbook) const;

 private:
  bool biff8_;
  std::vector<std::span<const uint8_t>> fonts_, formats_, xfs_;
  Palette palette_ = defaultPalette();
};

// Reads the sheet's layout records (COLINFO, DEFCOLWIDTH, STANDARDWIDTH, DEFAULTROWHEIGHT,
// ROW, MERGEDCELLS, WINDOW2, PANE) into the sheet; false for any other record.
class BiffLayoutReader {
 public:
  explicit BiffLayoutReader(bool biff8) : biff8_(biff8) {}
  bool take(uint16_t type, std::span<const uint8_t> data, Sheet& sheet);

 private:
  bool biff8_;
  bool sawWindow_ = false;
  bool frozen_ = false;
  bool sawStandardWidth_ = false;
};

}  // namespace orvane::sheet
