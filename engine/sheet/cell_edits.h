#pragma once
// Cell edits as the page keeps them, and what each one stores: a number, a text, a
// boolean, a formula, or nothing (the cell is cleared).
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane::sheet {

// One edit in edit order; a later edit of the same cell wins. `value` is what the user
// typed (a string), or a number or boolean taken as it is; nothing clears the cell.
struct CellEdit {
  std::string sheet;  // the sheet's name as read
  std::string ref;    // "B7"
  std::variant<std::monostate, double, bool, std::string> value;
};

struct TypedValue {
  enum class Kind { Clear, Number, Text, Boolean, Formula };
  Kind kind = Kind::Clear;
  double number = 0;
  bool boolean = false;
  std::string text;  // Text: the text; Formula: the formula without its "="
};

// A typed string: "=…" a formula, a number as spreadsheets accept it ("-1.5e3", "12%"),
// TRUE or FALSE in any case, "" clears, anything else is text.
TypedValue interpretEdit(const CellEdit& edit);

// Edits from JSON: [{"sheet":"…","ref":"B7","value":…}, …]. Throws SheetError naming
// what is malformed.
std::vector<CellEdit> parseCellEdits(std::string_view json);

}  // namespace orvane::sheet
