/*
 * Turns the workbook's number formats and cell styles into the styles part of the package. Custom
 * number formats are written first and renumbered where needed. Each cell style then becomes one
 * cellXfs entry, and its font, fill and border are added to Table lists that return the index of
 * an equal item or add a new one. The fill and border tables start with fixed items, so the plain
 * cases get the same indexes every time. The whole document is assembled at the end, because each
 * list's count attribute is known only after every style has been seen.
 */
#include "sheet/xlsx_styles_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "containers/xml_tree.h"
#include "sheet/style_names.h"
#include "sheet/xml_tags.h"
#include "text/text_codec.h"

namespace orvane::sheet {

namespace {

using style_names::kBorderStyles;
using style_names::kHorizontal;
using style_names::kPatterns;
using style_names::kUnderline;
using style_names::kVertical;

std::string nameOf(const auto& names, size_t i) {
  return std::string(style_names::nameOf(names, i));
}

// Always writes an opaque colour, because the alpha byte is forced to FF. For example, 0x00336699
// becomes rgb="FF336699". Eight hex digits plus the terminating NUL fill the 9-byte buffer
// exactly.
std::string color(const char* element, Argb argb) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", unsigned(argb | 0xFF000000u));
  return std::string("<") + element + " rgb=\"" + hex + "\"/>";
}

// Infinite and NaN sizes, and any value that appendNumberText leaves empty, are written as "0", so
// the attribute is never empty.
std::string number(double v) {
  std::string out;
  if (std::isfinite(v)) text::appendNumberText(out, v);
  return out.empty() ? "0" : out;
}

// Children are written in the fixed order b, i, strike, u, sz, color, name. A size of zero or less
// falls back to 11, an empty name to Calibri, and an automatic colour gets no color element, so
// the reader uses its own default.
std::string fontXml(const Font& f) {
  std::string out = "<font>";
  if (f.bold) out += "<b/>";
  if (f.italic) out += "<i/>";
  if (f.strike) out += "<strike/>";
  if (f.underline != Underline::None)
    out += std::string("<u val=\"") + nameOf(kUnderline, size_t(f.underline)) + "\"/>";
  out += "<sz val=\"" + number(f.size > 0 ? f.size : 11) + "\"/>";
  if (f.color != kAutoColor) out += color("color", f.color);
  out += "<name val=\"";
  appendEscaped(out, f.name.empty() ? "Calibri" : f.name);
  out += "\"/></font>";
  return out;
}

std::string fillXml(const Fill& f) {
  std::string out = std::string("<fill><patternFill patternType=\"") +
                    nameOf(kPatterns, size_t(f.pattern)) + "\"";
  // A fill with no pattern is closed at once, so any colours it holds are not written.
  if (f.pattern == FillPattern::None) return out + "/></fill>";
  out += ">";
  if (f.foreground != kAutoColor) out += color("fgColor", f.foreground);
  if (f.background != kAutoColor) out += color("bgColor", f.background);
  return out + "</patternFill></fill>";
}

// All five sides are always written, with an empty element for a side that has no style. The
// diagonal side counts only when diagonalUp or diagonalDown is set; otherwise it is replaced by a
// default side, which writes as an empty element.
std::string borderXml(const Border& b) {
  std::string out = "<border";
  if (b.diagonalUp) out += " diagonalUp=\"1\"";
  if (b.diagonalDown) out += " diagonalDown=\"1\"";
  out += ">";
  auto side = [&](const char* name, const BorderSide& s) {
    if (s.style == BorderStyle::None) {
      out += std::string("<") + name + "/>";
      return;
    }
    out += std::string("<") + name + " style=\"" + nameOf(kBorderStyles, size_t(s.style)) + "\">";
    out += s.color != kAutoColor ? color("color", s.color) : "<color auto=\"1\"/>";
    out += std::string("</") + name + ">";
  };
  side("left", b.left);
  side("right", b.right);
  side("top", b.top);
  side("bottom", b.bottom);
  side("diagonal", b.diagonalUp || b.diagonalDown ? b.diagonal : BorderSide{});
  return out + "</border>";
}

// Distinct items in first-seen order; `fixed` items come first.
template <typename T>
class Table {
 public:
  // The fixed items take the first indexes. indexOf compares with operator== and scans linearly,
  // so each lookup costs time in proportion to the number of distinct items so far.
  explicit Table(std::vector<T> fixed = {}) : items_(std::move(fixed)) {}
  size_t indexOf(const T& item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end()) return size_t(it - items_.begin());
    items_.push_back(item);
    return items_.size() - 1;
  }
  const std::vector<T>& items() const { return items_; }

 private:
  std::vector<T> items_;
};

}  // namespace

// Ids of 164 and above are kept as they are. Any other id the file defines is given a fresh id
// above the highest custom one. For example, with formats 14 and 200, nextId becomes 201, so 14 is
// written as 201 and 200 stays 200. formatIds records this mapping so the xf entries below can
// refer to the new ids.
std::string stylesXml(const Workbook& wb) {
  // Format codes the file defines. Ids below 164 are built in and mean different codes in
  // different locales, so a code the file spells out gets an id of its own.
  std::map<uint16_t, uint16_t> formatIds;
  std::string numFmts;
  uint16_t nextId = 164;
  for (const auto& [id, code] : wb.numberFormats) {
    if (id >= 164) nextId = std::max<uint16_t>(nextId, uint16_t(id + 1));
  }
  size_t formatCount = 0;
  for (const auto& [id, code] : wb.numberFormats) {
    const uint16_t written = id >= 164 ? id : nextId++;
    formatIds[id] = written;
    numFmts += "<numFmt numFmtId=\"" + std::to_string(written) + "\" formatCode=\"";
    appendEscaped(numFmts, code);
    numFmts += "\"/>";
    ++formatCount;
  }

  std::vector<CellStyle> styles = wb.styles;
  // With no styles, one default style is written anyway, so cellXfs always has at least one entry.
  // worksheetXml relies on this when it accepts style 0.
  if (styles.empty()) styles.push_back(CellStyle{});
  Table<Font> fonts;
  Fill none, gray;
  gray.pattern = FillPattern::Gray125;
  // Fills 0 (none) and 1 (gray125) are placed first, so a style with no fill always gets fillId 0.
  Table<Fill> fills({none, gray});
  Table<Border> borders({Border{}});
  std::string xfs;
  for (const CellStyle& s : styles) {
    // An id that the file does not define is a built-in one, so it is written unchanged.
    const auto mapped = formatIds.find(s.numFmtId);
    const uint16_t numFmt = mapped != formatIds.end() ? mapped->second : s.numFmtId;
    // xfId="0" refers to the single cellStyleXfs entry written below.
    xfs += "<xf numFmtId=\"" + std::to_string(numFmt) + "\" fontId=\"" +
           std::to_string(fonts.indexOf(s.font)) + "\" fillId=\"" +
           std::to_string(fills.indexOf(s.fill)) + "\" borderId=\"" +
           std::to_string(borders.indexOf(s.border)) +
           "\" xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"1\" "
           "applyBorder=\"1\" applyAlignment=\"1\"";
    // The protection element is needed only when a style differs from the defaults, which are
    // locked and not hidden.
    const bool protection = !s.locked || s.hidden;
    if (protection) xfs += " applyProtection=\"1\"";
    std::string alignment;
    // General horizontal and bottom vertical alignment are the defaults, so they are left out, and
    // the alignment element is left out entirely when nothing differs.
    if (s.horizontal != HorizontalAlign::General)
      alignment += std::string(" horizontal=\"") + nameOf(kHorizontal, size_t(s.horizontal)) + "\"";
    if (s.vertical != VerticalAlign::Bottom)
      alignment += std::string(" vertical=\"") + nameOf(kVertical, size_t(s.vertical)) + "\"";
    if (s.wrap) alignment += " wrapText=\"1\"";
    if (s.shrinkToFit) alignment += " shrinkToFit=\"1\"";
    if (s.indent) alignment += " indent=\"" + std::to_string(s.indent) + "\"";
    if (s.rotation) alignment += " textRotation=\"" + std::to_string(s.rotation) + "\"";
    if (alignment.empty() && !protection) {
      xfs += "/>";
      continue;
    }
    xfs += ">";
    if (!alignment.empty()) xfs += "<alignment" + alignment + "/>";
    if (protection)
      xfs += std::string("<protection locked=\"") + (s.locked ? "1" : "0") + "\" hidden=\"" +
             (s.hidden ? "1" : "0") + "\"/>";
    xfs += "</xf>";
  }
  // Font 0 is the workbook's default font.
  if (fonts.items().empty()) fonts.indexOf(Font{});

  std::string out =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      "\n<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  if (formatCount)
    out += "<numFmts count=\"" + std::to_string(formatCount) + "\">" + numFmts + "</numFmts>";
  out += "<fonts count=\"" + std::to_string(fonts.items().size()) + "\">";
  for (const Font& f : fonts.items()) out += fontXml(f);
  out += "</fonts><fills count=\"" + std::to_string(fills.items().size()) + "\">";
  for (const Fill& f : fills.items()) out += fillXml(f);
  out += "</fills><borders count=\"" + std::to_string(borders.items().size()) + "\">";
  for (const Border& b : borders.items()) out += borderXml(b);
  out += "</borders>";
  out +=
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
      "borderId=\"0\"/></cellStyleXfs>";
  // Entries follow the order of wb.styles, so the style index stored for a cell equals its xf
  // index.
  out += "<cellXfs count=\"" + std::to_string(styles.size()) + "\">" + xfs + "</cellXfs>";
  out +=
      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
      "builtinId=\"0\"/></cellStyles>";
  out += "</styleSheet>";
  return out;
}

}  // namespace orvane::sheet
