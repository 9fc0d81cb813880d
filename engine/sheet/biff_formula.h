#pragma once
// Formulas of a BIFF8 workbook: parsed tokens (reverse Polish) back to the A1 text a
// SpreadsheetML cell holds, without the leading "=".
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane::sheet {

// What a formula's 3-D references and names point at, gathered from the workbook's
// global records.
struct FormulaContext {
  // BOUNDSHEET names in record order: the sheet indexes of EXTERNSHEET count these.
  std::vector<std::string> sheetNames;
  struct SupBook {
    bool self = false;   // this workbook
    bool addIn = false;  // add-in functions (and the newer functions stored as names)
    std::vector<std::string> externNames;  // EXTERNNAME records, 1-based in tokens
  };
  std::vector<SupBook> supBooks;
  struct ExternSheet {
    uint16_t supBook = 0;
    uint16_t firstSheet = 0;  // 0xFFFE: the workbook itself, 0xFFFF: a deleted sheet
    uint16_t lastSheet = 0;
  };
  std::vector<ExternSheet> externSheets;
  std::vector<std::string> names;  // NAME records as written in formulas, 1-based in tokens
};

// Decodes `tokens` (rgce) for the cell at (row, col), which relative tokens of shared
// formulas count from; `extra` (rgcb) holds array constants. Nothing when the tokens are
// damaged or use something SpreadsheetML text cannot say (data tables, external
// workbooks, macro-sheet tokens).
std::optional<std::string> decodeFormula(std::span<const uint8_t> tokens,
                                         std::span<const uint8_t> extra,
                                         const FormulaContext& context, uint32_t row, uint32_t col);

// Built-in function by its index: name and, for functions stored with a fixed count,
// the number of arguments (-1 when the count is always stored with the call).
struct BuiltinFunction {
  const char* name;
  int8_t arguments;
};
const BuiltinFunction* builtinFunction(uint16_t index);

// A sheet name as a formula writes it: quoted when it is not a plain word.
std::string formulaSheetName(std::string_view name);

}  // namespace orvane::sheet
