#pragma once
// Saving a workbook with the user's cell edits: an .xlsx is patched in its own package,
// an .xls is written as an .xlsx with everything the format can carry.
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/cell_edits.h"

namespace orvane::sheet {

// The bytes of the saved .xlsx. Throws SheetError (or the containers' errors) with a
// message for the user.
std::vector<uint8_t> saveWorkbookWithEdits(std::vector<uint8_t> original,
                                           const std::vector<CellEdit>& edits);

// What a save of `original` cannot carry, one sentence each, for the page to show before
// saving ("图表未保留" and the like); empty for an .xlsx, which keeps everything.
std::vector<std::string> saveNotes(std::vector<uint8_t> original);
// The same for a workbook already read, whose undecodedFormulas is given.
std::vector<std::string> saveNotes(std::vector<uint8_t> original, uint32_t undecodedFormulas);

}  // namespace orvane::sheet
