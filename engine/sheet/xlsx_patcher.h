#pragma once
// Saving cell edits into an .xlsx by patching its own package: parts other than the
// edited sheets (and what the edits need: shared strings, the workbook's calculation
// settings and chain) are copied with their stored bytes, and in an edited sheet only
// the edited cells change.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/cell_edits.h"

namespace orvane::sheet {

// Throws SheetError for an edit naming no sheet of the workbook or a chart sheet, and
// for a text longer than a cell holds; the containers' errors for a damaged package.
std::vector<uint8_t> patchXlsx(std::vector<uint8_t> package, const std::vector<CellEdit>& edits);

// The worksheet part level, exposed for tests and fuzzing.
struct WorksheetPatch {
  // (row, column), 0-based → the value stored there.
  std::map<std::pair<uint32_t, uint32_t>, TypedValue> cells;
};
struct WorksheetPatchResult {
  bool formulaRemoved = false;  // an edited cell held a formula
  bool formulaAdded = false;
};
// Appends the texts the edited cells need to the shared strings; returns their indexes.
class SharedStringSink {
 public:
  virtual ~SharedStringSink() = default;
  virtual uint32_t add(std::string_view text) = 0;
};
std::string patchWorksheet(std::string_view xml, const WorksheetPatch& patch,
                           SharedStringSink& strings, WorksheetPatchResult& result);

// The shared-strings part with `added` appended (a new part when `xml` is empty).
std::string appendSharedStrings(std::string_view xml, uint32_t existing,
                                const std::vector<std::string>& added, uint64_t addedUses);
// How many strings a shared-strings part holds.
uint32_t countSharedStrings(std::string_view xml);

}  // namespace orvane::sheet
