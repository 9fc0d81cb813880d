#pragma once
// Gathering what a BIFF8 workbook's formulas need while its records are read, and
// decoding them once a sheet (or the globals) is complete.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sheet/biff_formula.h"
#include "sheet/workbook.h"

namespace orvane::sheet {

// The workbook globals: SUPBOOK, EXTERNNAME, EXTERNSHEET and NAME records.
class BiffFormulaGlobals {
 public:
  // Takes the records it knows; the data must outlive this object.
  void record(uint16_t type, std::span<const uint8_t> data);
  // Every BOUNDSHEET name in record order, worksheets or not.
  void setSheetNames(std::vector<std::string> names) { context_.sheetNames = std::move(names); }
  const FormulaContext& context() const { return context_; }
  // Adds the defined names with their formulas; `sheetOfBound` gives the worksheet index
  // of each BOUNDSHEET. Names whose formula cannot be decoded, or that belong to a sheet
  // not read, are left out; the first are counted.
  void addDefinedNames(Workbook& wb,
                       const std::vector<std::optional<uint32_t>>& sheetOfBound) const;

 private:
  FormulaContext context_;
  std::vector<std::span<const uint8_t>> nameRecords_;
};

struct BiffCellFormula {
  uint32_t row = 0, col = 0;
  std::string text;
  std::optional<Range> arrayRange;  // set on the first cell of an array formula
};

// The formulas of one sheet: FORMULA records and the SHRFMLA, ARRAY and TABLE records
// their shared parts live in.
class BiffSheetFormulas {
 public:
  void formula(std::span<const uint8_t> data);              // a FORMULA record
  void part(uint16_t type, std::span<const uint8_t> data);  // SHRFMLA, ARRAY, TABLE
  // Each formula as text; cells whose formula cannot be decoded get none and are counted.
  std::vector<BiffCellFormula> resolve(const FormulaContext& context, uint32_t& undecoded) const;
  // The same, added to the sheet's formulas.
  void addTo(Sheet& sheet, const FormulaContext& context, uint32_t& undecoded) const;

 private:
  struct Part {
    uint16_t type;
    Range range;
    std::span<const uint8_t> tokens, extra;
  };
  std::vector<std::span<const uint8_t>> formulas_;
  std::vector<Part> parts_;
};

}  // namespace orvane::sheet
