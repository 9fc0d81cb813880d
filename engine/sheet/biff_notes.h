#pragma once
// What saving an .xls as .xlsx leaves behind, as notes for the user.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvane::sheet {

// One note per kind the workbook stream holds: "图表未保留" (chart sheets and embedded
// charts), "图片未保留", "批注未保留", conditional formats, validations, hyperlinks, and
// how many formulas keep only their value.
std::vector<std::string> biffSaveNotes(std::span<const uint8_t> stream, uint32_t undecodedFormulas);

}  // namespace orvane::sheet
