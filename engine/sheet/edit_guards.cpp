/*
 * Checks edits to a worksheet and table part that the plain cell patch cannot apply safely.
 * arrayFormulaRanges finds multi-cell array formulas in a sheet part, and refuseArrayPart rejects
 * an edit that would change one of them in part. renameEditedHeaders turns edits of a table's
 * header row into renamed tableColumn entries, checks that the names stay unique and rewrites the
 * edited values in the patch as text.
 */
#include "sheet/edit_guards.h"

#include <algorithm>

#include "sheet/package_parts.h"
#include "sheet/xml_scanner.h"
#include "sheet/xml_tags.h"
#include "text/text_codec.h"

namespace orvane::sheet {

namespace {

std::string decoded(std::string_view raw) {
  std::string out;
  appendDecodedXml(out, raw, false);
  return out;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

std::vector<Range> arrayFormulaRanges(std::string_view xml) {
  std::vector<Range> ranges;
  // Array formulas are rare and a sheet part can be tens of megabytes: look for the
  // attribute value first, by its last letter ("y" is rare in sheet markup, where the
  // letters of "array" are not), then read the tag around it.
  static constexpr std::string_view kValue = "array";
  // The search starts at index 4, so `at`, four characters before each "y", can never fall below
  // zero.
  for (size_t from = kValue.size() - 1;;) {
    const size_t y = xml.find('y', from);
    if (y == std::string_view::npos) break;
    from = y + 1;
    const size_t at = y + 1 - kValue.size();
    if (xml.substr(at, kValue.size()) != kValue) continue;
    const size_t open = xml.rfind('<', at);
    if (open == std::string_view::npos) continue;
    TagCursor cursor(xml, open);
    RawTag tag;
    // The tag must start exactly at the '<' found and end after "array", so the match lies inside
    // that tag and not in text or a later tag.
    if (!cursor.next(tag) || tag.closing || tag.begin != open || tag.end <= at) continue;
    if (tag.local() != "f" || tagAttribute(xml, tag, "t") != "array") continue;
    auto ref = tagAttribute(xml, tag, "ref");
    auto range = ref ? parseRangeRef(*ref) : std::nullopt;
    // Single-cell array formulas are left out, since refuseArrayPart could never reject an edit to
    // them.
    if (range && range->area() > 1) ranges.push_back(*range);
    from = tag.end;
  }
  return ranges;
}

void refuseArrayPart(const std::vector<Range>& arrays, uint32_t row, uint32_t col) {
  for (const Range& r : arrays) {
    if (row < r.firstRow || row > r.lastRow || col < r.firstCol || col > r.lastCol) continue;
    // Only the top-left cell of the range may be edited. For an array in B2:C3, editing B2 is
    // allowed, but C2 throws.
    if (row == r.firstRow && col == r.firstCol) continue;
    throw SheetError("Cell " + cellName(row, col) + " is part of the array formula in " +
                     cellName(r.firstRow, r.firstCol) + ":" + cellName(r.lastRow, r.lastCol) +
                     ", which cannot change in part");
  }
}

std::optional<RenamedTable> renameEditedHeaders(std::string_view xml, WorksheetPatch& patch) {
  TagCursor cursor(xml);
  RawTag root;
  bool found = false;
  // Closing tags are skipped; the first opening tag is taken as the root and must be "table".
  while ((found = cursor.next(root)) && root.closing) {
  }
  if (!found || root.local() != "table") return std::nullopt;
  // A headerRowCount of "0" means the table has no header row, so no edit can rename a column.
  if (auto count = tagAttribute(xml, root, "headerRowCount"); count && *count == "0")
    return std::nullopt;
  auto ref = tagAttribute(xml, root, "ref");
  auto range = ref ? parseRangeRef(*ref) : std::nullopt;
  if (!range) return std::nullopt;
  // Uses the order of patch.cells by (row, column) to jump to the first edit in the header row. It
  // then stops if that edit lies past the table's last column.
  const auto firstEdit = patch.cells.lower_bound({range->firstRow, range->firstCol});
  if (firstEdit == patch.cells.end() || firstEdit->first.first != range->firstRow ||
      firstEdit->first.second > range->lastCol)
    return std::nullopt;

  RenamedTable out;
  const auto displayName = tagAttribute(xml, root, "displayName");
  out.displayName = decoded(displayName ? *displayName : tagAttribute(xml, root, "name").value_or(""));
  std::vector<RawTag> columns;
  std::vector<std::string> names;
  for (RawTag tag; cursor.next(tag);) {
    if (tag.closing || tag.local() != "tableColumn") continue;
    columns.push_back(tag);
    names.push_back(decoded(tagAttribute(xml, tag, "name").value_or("")));
  }
  std::vector<bool> renamed(columns.size(), false);
  for (auto it = firstEdit; it != patch.cells.end() && it->first.first == range->firstRow &&
                            it->first.second <= range->lastCol;
       ++it) {
    // The column's offset in the range selects the tableColumn: for a table at A1:C5, an edit of
    // B1 renames the second one. Header cells beyond the listed columns are skipped.
    const size_t index = it->first.second - range->firstCol;
    if (index >= columns.size()) continue;
    TypedValue& v = it->second;
    const std::string where = "Cell " + cellName(it->first.first, it->first.second) +
                              " heads column " + quoted(names[index]) + " of table " +
                              quoted(out.displayName);
    std::string name;
    switch (v.kind) {
      case TypedValue::Kind::Clear:
        throw SheetError(where + ": a table column needs a name");
      case TypedValue::Kind::Formula:
        throw SheetError(where + ": a table header holds text, not a formula");
      case TypedValue::Kind::Number:
        text::appendNumberText(name, v.number);
        break;
      case TypedValue::Kind::Boolean:
        name = v.boolean ? "TRUE" : "FALSE";
        break;
      case TypedValue::Kind::Text:
        name = v.text;
        break;
    }
    names[index] = name;
    renamed[index] = true;
    // The edited value is replaced with the name as text, so the cell the patch writes matches the
    // new column name exactly.
    v = TypedValue{};
    v.kind = TypedValue::Kind::Text;
    v.text = std::move(name);
  }
  // Column names are unique within a table, whatever their case.
  for (size_t i = 0; i < names.size(); ++i) {
    if (!renamed[i]) continue;
    for (size_t j = 0; j < names.size(); ++j) {
      // The comparison uses lowerAscii, so case is ignored only for ASCII letters, and a renamed
      // column clashing with any other column, renamed or not, throws.
      if (j != i && lowerAscii(names[j]) == lowerAscii(names[i]))
        throw SheetError("Table " + quoted(out.displayName) + " already has a column named " +
                         quoted(names[i]));
    }
  }
  size_t copied = 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!renamed[i]) continue;
    // Text outside the renamed tableColumn tags is copied unchanged; each of those tags is
    // replaced by a copy whose name attribute is the new name.
    out.xml.append(xml.substr(copied, columns[i].begin - copied));
    out.xml += withAttribute(xml, columns[i], "name", names[i]);
    copied = columns[i].end;
  }
  out.xml.append(xml.substr(copied));
  return out;
}

}  // namespace orvane::sheet
