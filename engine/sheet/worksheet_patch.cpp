// Cell edits applied to one worksheet part's text. Rows without edits are stepped over
// tag by tag and copied as they are; in an edited row only the edited cells are written
// again, each keeping its style.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "sheet/formula_move.h"
#include "text/text_codec.h"
#include "sheet/workbook.h"
#include "sheet/xlsx_patcher.h"
#include "sheet/xlsx_writer.h"
#include "sheet/xml_scanner.h"
#include "sheet/xml_tags.h"

namespace orvane::sheet {

namespace {

// The longest text writeCell accepts, as measured by text::utf16Length; longer text throws before
// anything is added to the shared strings.
constexpr size_t kMaxTextLength = 32767;

// Accepts only 1 to 9 ASCII digits, so the largest result, 999999999, fits in uint32_t without
// overflow; a sign, blank, empty text or a tenth digit gives nullopt, e.g. "12" gives 12 and "1e3"
// gives nullopt.
std::optional<uint32_t> parseUnsigned(std::string_view s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  uint32_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + uint32_t(c - '0');
  }
  return n;
}

// A shared formula whose first cell was overwritten: the other cells of the group get
// the formula as their own, moved to their place.
struct OrphanGroup {
  // Matched as text against the si attribute of later formula tags in adoptSharedFormula.
  std::string si;
  std::string formula;  // decoded text of the first cell
  uint32_t row, col;    // the first cell
  // The group's ref range; inOrphanGroup uses it to decide which later rows must be opened instead
  // of skipped.
  Range range;
};

// One col element that has a style, with min and max turned from 1-based to 0-based; entries keep
// document order and styleFor takes the first that covers a column.
struct ColumnStyle {
  uint32_t first, last;  // 0-based
  std::string style;
};

// Built and used once per call: run() reads xml_ from the start and appends to out_ everything up
// to copied_ unchanged, splicing rewritten tags in; the other methods move copied_ forward only
// through copyUpTo or by setting it past a tag they replaced, so no input is written twice.
class WorksheetPatcher {
 public:
  WorksheetPatcher(std::string_view xml, const WorksheetPatch& patch, SharedStringSink& strings,
                   WorksheetPatchResult& result)
      : xml_(xml), strings_(strings), result_(result) {
    // Edits grouped by row, in order.
    for (const auto& [at, value] : patch.cells) {
      // walkRows and patchRow merge edits in ascending row and column, so they rely on patch.cells
      // coming in that order; consecutive entries of one row share one PendingRow.
      if (rows_.empty() || rows_.back().row != at.first) rows_.push_back({at.first, {}});
      // The value is kept by pointer into patch, which therefore has to outlive the patcher, as it
      // does inside patchWorksheet.
      rows_.back().cells.push_back({at.second, &value});
    }
  }

  std::string run() {
    TagCursor cursor(xml_);
    RawTag tag;
    // The root's prefix names every element we write.
    bool found = false;
    // Closing tags are passed over; the first opening tag the cursor gives is taken as the root.
    while ((found = cursor.next(tag)) && tag.closing) {
    }
    if (!found) throw SheetError("Damaged worksheet: no root element");
    prefix_ = std::string(tag.prefix());
    // The output is usually the input with a few tags changed, so a little room above its size is
    // reserved.
    out_.reserve(xml_.size() + 256);
    // Before the cells: the dimension to widen and the column styles new cells take.
    for (;;) {
      if (!cursor.next(tag)) throw SheetError("Damaged worksheet: no cell data");
      if (tag.closing) continue;
      const auto local = tag.local();
      if (local == "dimension") widenDimension(tag);
      if (local == "col") readColumnStyle(tag);
      if (local == "sheetData") break;
    }
    // A self-closing sheetData holds no rows: it is replaced by an open and close pair holding
    // every pending row, and copied_ moves past the old tag so it is not copied.
    if (tag.selfClosing) {
      copyUpTo(tag.begin);
      out_ += openTag(prefix_, "sheetData") + ">";
      writeNewRows(rows_.size());
      out_ += closeTag(prefix_, "sheetData");
      copied_ = tag.end;
    } else {
      // walkRows copies everything up to the closing sheetData tag, inserting and patching rows on
      // the way.
      walkRows(tag.end);
    }
    // Whatever follows the last splice is copied as it stands.
    out_.append(xml_.substr(copied_));
    return std::move(out_);
  }

 private:
  struct PendingCell {
    uint32_t col;
    const TypedValue* value;
  };
  struct PendingRow {
    uint32_t row;
    std::vector<PendingCell> cells;
  };

  // Appends the untouched stretch [copied_, pos); a pos at or before copied_ appends nothing and
  // leaves copied_ where it is.
  void copyUpTo(size_t pos) {
    if (pos > copied_) out_.append(xml_.substr(copied_, pos - copied_));
    copied_ = std::max(copied_, pos);
  }

  // Grows the ref to take in every edit that is not a clear; clears never shrink it, e.g. "A1:C5"
  // with an edit at E10 becomes "A1:E10". A missing or unparseable ref, or no edits, leaves the
  // tag untouched.
  void widenDimension(const RawTag& tag) {
    auto ref = tagAttribute(xml_, tag, "ref");
    if (!ref || rows_.empty()) return;
    auto range = parseRangeRef(*ref);
    if (!range) return;
    Range r = *range;
    for (const auto& row : rows_) {
      for (const auto& c : row.cells) {
        if (c.value->kind == TypedValue::Kind::Clear) continue;
        r.firstRow = std::min(r.firstRow, row.row);
        r.lastRow = std::max(r.lastRow, row.row);
        r.firstCol = std::min(r.firstCol, c.col);
        r.lastCol = std::max(r.lastCol, c.col);
      }
    }
    // Same range: the tag is left in the stretch still to copy.
    if (r == *range) return;
    copyUpTo(tag.begin);
    out_ += withAttribute(xml_, tag, "ref",
                          cellName(r.firstRow, r.firstCol) + ":" + cellName(r.lastRow, r.lastCol));
    copied_ = tag.end;
  }

  // Only col tags with min, max and style count; min 0 or max below min are skipped, e.g. min="2"
  // max="4" style="7" covers 0-based columns 1 to 3.
  void readColumnStyle(const RawTag& tag) {
    auto min = tagAttribute(xml_, tag, "min"), max = tagAttribute(xml_, tag, "max");
    auto style = tagAttribute(xml_, tag, "style");
    if (!min || !max || !style) return;
    auto a = parseUnsigned(*min), b = parseUnsigned(*max);
    if (!a || !b || *a == 0 || *b < *a) return;
    columnStyles_.push_back({*a - 1, *b - 1, std::string(*style)});
  }

  // The row's style wins; otherwise the first col range holding the column; otherwise empty, and
  // the cell gets no s attribute.
  std::string styleFor(uint32_t col, std::string_view rowStyle) const {
    if (!rowStyle.empty()) return std::string(rowStyle);
    for (const auto& c : columnStyles_)
      if (col >= c.first && col <= c.last) return c.style;
    return {};
  }

  // Rows inside an orphaned group's range are opened even without edits, so adoptSharedFormula can
  // rewrite the cells that shared the replaced formula.
  bool inOrphanGroup(uint32_t row) const {
    return std::any_of(orphans_.begin(), orphans_.end(), [&](const OrphanGroup& g) {
      return row >= g.range.firstRow && row <= g.range.lastRow;
    });
  }

  // Finds row open tags by plain text search instead of reading every tag, so unedited rows are
  // copied without parsing their cells. At each row, pending rows with lower indexes are written
  // first as new rows; the row itself is rewritten only if it has edits or lies in an orphaned
  // group.
  void walkRows(size_t from) {
    TagCursor cursor(xml_, from);
    RawTag tag;
    // Starting at UINT32_MAX lets a first row without r get UINT32_MAX + 1, which wraps to row 0.
    uint32_t previousRow = UINT32_MAX;
    size_t next = 0;  // first row of rows_ not written yet
    const std::string rowOpen = openTag(prefix_, "row");
    const std::string dataClose = closeTag(prefix_, "sheetData");
    size_t pos = from;
    // From the end: the cell data is most of the part, and what follows it is short.
    const size_t endAt = xml_.rfind(dataClose);
    if (endAt == std::string_view::npos || endAt < from)
      throw SheetError("Damaged worksheet: unclosed cell data");
    for (;;) {
      // Straight to the next row tag or the end of the cell data.
      size_t at = pos;
      size_t rowAt = std::string_view::npos;
      for (;;) {
        // By the tag's last letter: "<" starts every tag, "w" hardly any but rows.
        const size_t w = xml_.find('w', at + rowOpen.size() - 1);
        if (w == std::string_view::npos) {
          rowAt = std::string_view::npos;
          break;
        }
        rowAt = w + 1 - rowOpen.size();
        if (xml_.compare(rowAt, rowOpen.size(), rowOpen) != 0) {
          // Resume one past the candidate so overlapping candidates are still tried.
          at = rowAt + 1;
          continue;
        }
        const size_t after = rowAt + rowOpen.size();
        // The name must end right after the match, so a longer element name beginning with the
        // same letters is passed over.
        if (after < xml_.size() &&
            (xml_[after] == ' ' || xml_[after] == '>' || xml_[after] == '/' ||
             xml_[after] == '\t' || xml_[after] == '\n' || xml_[after] == '\r'))
          break;
        at = after;
      }
      // No more rows in the cell data: copy up to its closing tag and add every pending row not
      // yet written after the existing rows.
      if (rowAt == std::string_view::npos || rowAt > endAt) {
        copyUpTo(endAt);
        writeNewRows(rows_.size() - next, next);
        return;
      }
      cursor.seek(rowAt);
      if (!cursor.next(tag)) throw SheetError("Damaged worksheet: a row tag is not closed");
      auto r = tagAttribute(xml_, tag, "r");
      auto parsed = r ? parseUnsigned(*r) : std::nullopt;
      // A missing, non-numeric or zero r means the row follows the previous one.
      const uint32_t row = parsed && *parsed > 0 ? *parsed - 1 : previousRow + 1;
      previousRow = row;
      while (next < rows_.size() && rows_[next].row < row) {
        copyUpTo(tag.begin);
        writeNewRows(1, next++);
      }
      const PendingRow* edits =
          next < rows_.size() && rows_[next].row == row ? &rows_[next] : nullptr;
      if (edits) ++next;
      // An untouched row stays in the stretch to copy; the next search starts after its open tag,
      // since its cells hold no row tags.
      if (!edits && !inOrphanGroup(row)) {
        pos = tag.end;
        continue;
      }
      pos = patchRow(tag, row, edits);
    }
  }

  // Returns the position after the row.
  size_t patchRow(const RawTag& rowTag, uint32_t row, const PendingRow* edits) {
    // The row's s is used only when customFormat is "1", and then only for cells new to the row.
    std::string rowStyle;
    if (tagAttribute(xml_, rowTag, "customFormat") == "1") {
      if (auto s = tagAttribute(xml_, rowTag, "s")) rowStyle = *s;
    }
    // An empty list lets a row visited only for shared-formula adoption run the same loop with
    // nothing to insert.
    static const std::vector<PendingCell> kNone;
    const auto& cells = edits ? edits->cells : kNone;
    size_t ci = 0;
    // With edits the row's open tag is written again without spans; without edits nothing before
    // the cells changes.
    if (edits) {
      // The row's span hint may no longer cover its cells.
      copyUpTo(rowTag.begin);
      std::string open = "<" + std::string(rowTag.qname) + keptAttributes(xml_, rowTag, "spans");
      // A self-closing row has no cells: all its edits go inside a new open and close pair.
      if (rowTag.selfClosing) {
        out_ += open + ">";
        for (; ci < cells.size(); ++ci)
          writeCell(row, cells[ci].col, {}, *cells[ci].value, rowStyle);
        out_ += closeTag(prefix_, "row");
        copied_ = rowTag.end;
        return rowTag.end;
      }
      out_ += open + ">";
      copied_ = rowTag.end;
    }
    if (rowTag.selfClosing) return rowTag.end;
    TagCursor cursor(xml_, rowTag.end);
    RawTag tag;
    uint32_t previousCol = UINT32_MAX;
    // Cells come in ascending columns: edits at lower columns are inserted before the current
    // cell, an edit at its column replaces it, and the rest are written just before the row's
    // closing tag.
    while (cursor.next(tag)) {
      if (tag.closing && tag.local() == "row") {
        copyUpTo(tag.begin);
        for (; ci < cells.size(); ++ci)
          writeCell(row, cells[ci].col, {}, *cells[ci].value, rowStyle);
        return tag.end;
      }
      if (tag.closing || tag.local() != "c") continue;
      auto ref = tagAttribute(xml_, tag, "r");
      auto at = ref ? parseCellRef(*ref) : std::nullopt;
      // A missing or unparseable r means the next column, wrapping from UINT32_MAX to 0 for the
      // first cell.
      const uint32_t col = at ? at->col : previousCol + 1;
      previousCol = col;
      // The cell's content and its end.
      size_t contentEnd = tag.end, cellEnd = tag.end;
      if (!tag.selfClosing) {
        RawTag inner;
        bool closed = false;
        while (cursor.next(inner)) {
          if (inner.closing && inner.local() == "c") {
            contentEnd = inner.begin;
            cellEnd = inner.end;
            closed = true;
            break;
          }
        }
        if (!closed) throw SheetError("Damaged worksheet: a cell is not closed");
      }
      while (ci < cells.size() && cells[ci].col < col) {
        copyUpTo(tag.begin);
        writeCell(row, cells[ci].col, {}, *cells[ci].value, rowStyle);
        ++ci;
      }
      if (ci < cells.size() && cells[ci].col == col) {
        // The old content is about to be skipped, so any formula in it is noted first.
        noteReplacedFormula(tag.end, contentEnd, row, col);
        copyUpTo(tag.begin);
        // Every attribute outside the list r t cm vm is kept, so the cell keeps its style; the row
        // style is not applied to a replaced cell.
        writeCell(row, col, keptAttributes(xml_, tag, "r t cm vm"), *cells[ci].value, {});
        copied_ = cellEnd;
        ++ci;
      } else if (!orphans_.empty()) {
        adoptSharedFormula(tag.end, contentEnd, row, col);
      }
      // The cursor resumes after the cell's closing tag.
      cursor.seek(cellEnd);
    }
    throw SheetError("Damaged worksheet: a row is not closed");
  }

  // The formula element inside a cell's content, if any.
  std::optional<RawTag> formulaTag(size_t from, size_t to) const {
    // Cutting xml_ at to keeps the search inside the cell's content while positions stay those of
    // xml_.
    TagCursor cursor(xml_.substr(0, to), from);
    RawTag t;
    while (cursor.next(t)) {
      if (!t.closing && t.local() == "f") return t;
    }
    return std::nullopt;
  }

  // The text runs to the first "</" after the f tag, decoded; a self-closing f, or a closing tag
  // beyond the cell, gives empty text.
  std::string formulaText(const RawTag& f, size_t to) const {
    if (f.selfClosing) return {};
    const size_t close = xml_.find("</", f.end);
    if (close == std::string_view::npos || close > to) return {};
    std::string text;
    appendDecodedXml(text, xml_.substr(f.end, close - f.end), false);
    return text;
  }

  // Any formula in a replaced cell sets formulaRemoved, which makes patchXlsx drop the calculation
  // chain. Only a shared f with both ref and si starts an orphan group.
  void noteReplacedFormula(size_t from, size_t to, uint32_t row, uint32_t col) {
    auto f = formulaTag(from, to);
    if (!f) return;
    result_.formulaRemoved = true;
    if (tagAttribute(xml_, *f, "t") != "shared") return;
    auto ref = tagAttribute(xml_, *f, "ref");
    auto si = tagAttribute(xml_, *f, "si");
    auto range = ref ? parseRangeRef(*ref) : std::nullopt;
    if (!si || !range) return;  // one of the group, not its first cell
    orphans_.push_back({std::string(*si), formulaText(*f, to), row, col, *range});
  }

  // Replaces the f element of a cell whose si names an orphaned group with a plain f holding the
  // group's formula moved by this cell's offset; e.g. the first cell at B2 and this cell at B4
  // give a move of 2 rows and 0 columns.
  void adoptSharedFormula(size_t from, size_t to, uint32_t row, uint32_t col) {
    auto f = formulaTag(from, to);
    if (!f || tagAttribute(xml_, *f, "t") != "shared") return;
    auto si = tagAttribute(xml_, *f, "si");
    if (!si) return;
    for (const auto& g : orphans_) {
      if (g.si != *si) continue;
      size_t fEnd = f->end;
      if (!f->selfClosing) {
        // The element ends at the ">" of the first closing tag after it; if that lies outside the
        // cell's content the cell is left as it is.
        const size_t close = xml_.find('>', xml_.find("</", f->end));
        if (close == std::string_view::npos || close >= to) return;
        fEnd = close + 1;
      }
      copyUpTo(f->begin);
      // The new f has no t, ref or si, so the cell stands alone.
      out_ += openTag(prefix_, "f") + ">";
      appendEscaped(out_, moveFormula(g.formula, int64_t(row) - g.row, int64_t(col) - g.col));
      out_ += closeTag(prefix_, "f");
      copied_ = fEnd;
      return;
    }
  }

  // Writes rows_[from, from + count) as new row elements, clamped to rows_.size(), with no spans
  // or row style.
  void writeNewRows(size_t count, size_t from = 0) {
    for (size_t i = from; i < from + count && i < rows_.size(); ++i) {
      const PendingRow& row = rows_[i];
      std::string cells;
      // writeCell only appends to out_, so the cells are written into a scratch string by
      // swapping; a row whose edits write nothing, such as unstyled clears, is then dropped.
      std::swap(cells, out_);
      for (const auto& c : row.cells) writeCell(row.row, c.col, {}, *c.value, {});
      std::swap(cells, out_);
      if (cells.empty()) continue;  // only clears
      out_ += openTag(prefix_, "row") + " r=\"" + std::to_string(row.row + 1) + "\">";
      out_ += cells;
      out_ += closeTag(prefix_, "row");
    }
  }

  // `attributes`: those kept from the cell written before (with their blanks); a new
  // cell takes the row's or the column's style.
  void writeCell(uint32_t row, uint32_t col, std::string attributes, const TypedValue& v,
                 std::string_view rowStyle) {
    // Empty attributes mean a new cell or a replaced one that kept none; style "0" gets no s
    // attribute.
    if (attributes.empty()) {
      std::string style = styleFor(col, rowStyle);
      if (!style.empty() && style != "0") attributes = " s=\"" + style + "\"";
    }
    const std::string open =
        openTag(prefix_, "c") + " r=\"" + cellName(row, col) + "\"" + attributes;
    const std::string close = closeTag(prefix_, "c");
    const std::string valueOpen = openTag(prefix_, "v") + ">", valueClose = closeTag(prefix_, "v");
    switch (v.kind) {
      case TypedValue::Kind::Clear:
        // A styled empty cell keeps its look; an unstyled one is left out.
        if (!attributes.empty()) out_ += open + "/>";
        return;
      case TypedValue::Kind::Number:
        out_ += open + ">" + valueOpen;
        // Infinities and NaN are written as 0.
        if (std::isfinite(v.number)) {
          text::appendNumberText(out_, v.number);
        } else {
          out_ += "0";
        }
        out_ += valueClose + close;
        return;
      case TypedValue::Kind::Boolean:
        out_ += open + " t=\"b\">" + valueOpen + (v.boolean ? "1" : "0") + valueClose + close;
        return;
      case TypedValue::Kind::Text: {
        if (text::utf16Length(v.text) > kMaxTextLength)
          throw SheetError("The text for cell " + cellName(row, col) +
                           " is longer than 32767 characters");
        // The text goes into the shared-string table; the cell holds the index add returns.
        out_ += open + " t=\"s\">" + valueOpen + std::to_string(strings_.add(v.text)) + valueClose +
                close;
        return;
      }
      case TypedValue::Kind::Formula:
        // Written without a cached value; formulaAdded makes patchXlsx set the workbook to
        // recalculate on load.
        result_.formulaAdded = true;
        out_ += open + ">" + openTag(prefix_, "f") + ">";
        appendEscaped(out_, v.text);
        out_ += closeTag(prefix_, "f") + close;
        return;
    }
  }

  std::string_view xml_;
  SharedStringSink& strings_;
  WorksheetPatchResult& result_;
  std::vector<PendingRow> rows_;
  std::vector<ColumnStyle> columnStyles_;
  std::vector<OrphanGroup> orphans_;
  std::string prefix_;
  std::string out_;
  // Offset in xml_ up to which input has been written or skipped on purpose; it never decreases.
  size_t copied_ = 0;
};

}  // namespace

// New strings go into strings and the formula flags into result, both read by the caller after the
// call.
std::string patchWorksheet(std::string_view xml, const WorksheetPatch& patch,
                           SharedStringSink& strings, WorksheetPatchResult& result) {
  return WorksheetPatcher(xml, patch, strings, result).run();
}

}  // namespace orvane::sheet
