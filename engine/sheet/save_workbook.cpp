/*
 * Saves edited cells and lists what a save loses. An .xlsx goes straight to patchXlsx. An .xls is
 * read into a Workbook, changed by applyEdits and written with writeXlsx. saveNotes looks only at
 * compound files: it finds the workbook stream and passes it to biffSaveNotes, reading the
 * workbook first when the undecoded formula count is not given.
 */
#include "sheet/save_workbook.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "containers/compound_file.h"
#include "sheet/biff_notes.h"
#include "sheet/edit_guards.h"
#include "sheet/read_workbook.h"
#include "sheet/workbook.h"
#include "sheet/xlsx_patcher.h"
#include "sheet/xlsx_writer.h"

namespace orvane::sheet {

namespace {

bool isCompoundFile(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= cfb::kSignature.size() &&
         std::equal(cfb::kSignature.begin(), cfb::kSignature.end(), bytes.begin());
}

// The last cell at a position, if any (a later cell replaces an earlier one).
std::optional<size_t> cellAt(const Sheet& sheet, uint32_t row, uint16_t col) {
  // The i-- > 0 test stops after index 0 without wrapping the unsigned counter.
  for (size_t i = sheet.cells.size(); i-- > 0;)
    if (sheet.cells[i].row == row && sheet.cells[i].col == col) return i;
  return std::nullopt;
}

// Applies the edits to a workbook read from an .xls, in edit order. An edited cell keeps
// its style; its formula goes, and a typed formula comes in with no value yet.
void applyEdits(Workbook& wb, const std::vector<CellEdit>& edits) {
  for (const CellEdit& e : edits) {
    auto sheet = std::find_if(wb.sheets.begin(), wb.sheets.end(),
                              [&](const Sheet& s) { return s.name == e.sheet; });
    if (sheet == wb.sheets.end())
      throw SheetError("The workbook has no sheet named \"" + e.sheet + "\"");
    auto at = parseCellRef(e.ref);
    if (!at) throw SheetError("\"" + e.ref + "\" is not a cell reference");
    const TypedValue v = interpretEdit(e);
    const auto row = at->row;
    const auto col = static_cast<uint16_t>(at->col);
    // The multi-cell array ranges are gathered again for each edit, since an earlier edit may have
    // removed the formula that owned one.
    std::vector<Range> arrays;
    for (const Formula& f : sheet->formulas)
      if (f.kind == FormulaKind::Array && f.ref && f.ref->area() > 1) arrays.push_back(*f.ref);
    refuseArrayPart(arrays, row, col);
    // erase_if removes every formula at this position, duplicates included.
    std::erase_if(sheet->formulas, [&](const Formula& f) { return f.row == row && f.col == col; });
    const auto index = cellAt(*sheet, row, col);
    Cell cell;
    switch (v.kind) {
      case TypedValue::Kind::Clear:
        if (!index) continue;
        // Clearing a styled cell leaves a blank that keeps its slot and so its style; an unstyled
        // cell is removed outright.
        if (sheet->styleOf(*index) != 0) {
          cell = Cell::makeBlank(row, col);
          break;
        }
        sheet->cells.erase(sheet->cells.begin() + std::ptrdiff_t(*index));
        // cellStyles runs parallel to cells but may be shorter, so its entry is removed only when
        // it exists. This keeps the two aligned for the indexes that follow.
        if (*index < sheet->cellStyles.size())
          sheet->cellStyles.erase(sheet->cellStyles.begin() + std::ptrdiff_t(*index));
        continue;
      case TypedValue::Kind::Number:
        cell = Cell::makeNumber(row, col, v.number);
        break;
      case TypedValue::Kind::Boolean:
        cell = Cell::makeBoolean(row, col, v.boolean);
        break;
      case TypedValue::Kind::Text:
        cell = Cell::makeText(row, col, wb.addString(v.text));
        break;
      case TypedValue::Kind::Formula: {
        cell = Cell::makeBlank(row, col);
        Formula f;
        f.row = row;
        f.col = col;
        f.text = v.text;
        sheet->formulas.push_back(std::move(f));
        // The cell holds no value for its formula, so the workbook is flagged for recalculation on
        // load.
        wb.recalculateOnLoad = true;
        break;
      }
    }
    if (index) {
      sheet->cells[*index] = cell;
    } else {
      // A new cell gets style 0.
      sheet->appendCell(cell, 0);
    }
  }
}

const cfb::DirectoryEntry* workbookStream(const cfb::CompoundFile& file) {
  const cfb::DirectoryEntry* found = nullptr;
  for (const auto& e : file.entries()) {
    if (e.type != cfb::DirectoryEntry::Type::Stream) continue;
    std::string lower = e.path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A "Workbook" stream wins whatever its position, while "Book" is taken only while nothing has
    // been found. With Book listed before Workbook, the result is Workbook.
    if (lower == "workbook" || (lower == "book" && !found)) found = &e;
  }
  return found;
}

}  // namespace

std::vector<uint8_t> saveWorkbookWithEdits(std::vector<uint8_t> original,
                                           const std::vector<CellEdit>& edits) {
  if (!isCompoundFile(original)) return patchXlsx(std::move(original), edits);
  Workbook wb = readWorkbook(std::move(original));
  applyEdits(wb, edits);
  return writeXlsx(wb);
}

std::vector<std::string> saveNotes(std::vector<uint8_t> original) {
  if (!isCompoundFile(original)) return {};
  // readWorkbook takes its bytes by value, so original is copied here and is still whole for the
  // second overload.
  const uint32_t undecoded = readWorkbook(original).undecodedFormulas;
  return saveNotes(std::move(original), undecoded);
}

std::vector<std::string> saveNotes(std::vector<uint8_t> original, uint32_t undecoded) {
  if (!isCompoundFile(original)) return {};
  const auto file = cfb::CompoundFile::open(std::move(original));
  const auto* entry = workbookStream(file);
  if (!entry) return {};
  const auto stream = file.findStream(entry->path);
  return stream ? biffSaveNotes(*stream, undecoded) : std::vector<std::string>{};
}

}  // namespace orvane::sheet
