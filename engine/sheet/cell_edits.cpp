/*
 * Turns cell edits supplied as JSON into CellEdit values, then into typed values to store.
 * parseCellEdits validates each entry's shape and cell reference and keeps the value as typed;
 * interpretEdit later decides whether a string is a formula, a number, a boolean or text. The
 * numeric grammar is checked by hand before text::parseNumber runs, so only complete numbers are
 * converted; strings such as "12abc" remain text.
 */
#include "sheet/cell_edits.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "text/text_codec.h"
#include "sheet/workbook.h"

namespace orvane::sheet {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, digits with an optional decimal point (or a point and digits), an
// optional exponent, and an optional trailing "%".
std::optional<double> typedNumber(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  bool percent = false;
  if (!s.empty() && s.back() == '%') percent = true, s.remove_suffix(1);
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++exponent;
    if (exponent == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  auto v = text::parseNumber(s);
  if (!v || !std::isfinite(*v)) return std::nullopt;  // too large for a double: kept as text
  return percent ? *v / 100 : *v;
}

// Only `a` is folded to upper case, so `b` must already be upper case, as both callers pass it.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

TypedValue interpretEdit(const CellEdit& edit) {
  TypedValue out;
  if (const double* n = std::get_if<double>(&edit.value)) {
    out.kind = TypedValue::Kind::Number;
    out.number = *n;
  } else if (const bool* b = std::get_if<bool>(&edit.value)) {
    out.kind = TypedValue::Kind::Boolean;
    out.boolean = *b;
  } else if (const std::string* s = std::get_if<std::string>(&edit.value)) {
    // An empty string stays Kind::Clear, and so does an empty variant. A lone "=" is not a formula
    // because the size must exceed 1, so it becomes text.
    if (s->empty()) return out;
    if (s->size() > 1 && s->front() == '=') {
      out.kind = TypedValue::Kind::Formula;
      out.text = s->substr(1);
    } else if (auto v = typedNumber(*s)) {
      out.kind = TypedValue::Kind::Number;
      out.number = *v;
    } else if (equalsIgnoringCase(*s, "TRUE") || equalsIgnoringCase(*s, "FALSE")) {
      out.kind = TypedValue::Kind::Boolean;
      out.boolean = equalsIgnoringCase(*s, "TRUE");
    } else {
      out.kind = TypedValue::Kind::Text;
      out.text = *s;
    }
  }
  return out;
}

std::vector<CellEdit> parseCellEdits(std::string_view json) {
  // Parsing with exceptions turned off yields a discarded value for invalid JSON instead of
  // throwing, which is then reported as a SheetError.
  const auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) throw SheetError("The cell edits are not valid JSON");
  if (!doc.is_array()) throw SheetError("The cell edits must be a JSON array");
  std::vector<CellEdit> edits;
  edits.reserve(doc.size());
  for (size_t i = 0; i < doc.size(); ++i) {
    const auto& e = doc[i];
    // Entries are numbered from 1 in error messages, so the first object is "Cell edit 1".
    const std::string where = "Cell edit " + std::to_string(i + 1);
    if (!e.is_object()) throw SheetError(where + " is not an object");
    const auto sheet = e.find("sheet");
    const auto ref = e.find("ref");
    const auto value = e.find("value");
    if (sheet == e.end() || !sheet->is_string() || ref == e.end() || !ref->is_string())
      throw SheetError(where + " needs a \"sheet\" and a \"ref\" text");
    CellEdit edit{sheet->get<std::string>(), ref->get<std::string>(), {}};
    // Absolute references such as "$B$7" are refused even when parseCellRef accepts them.
    if (!parseCellRef(edit.ref) || edit.ref.find('$') != std::string::npos)
      throw SheetError(where + ": \"" + edit.ref + "\" is not a cell reference");
    // A missing or null value leaves the variant empty, which interpretEdit reads as clearing the
    // cell. Any JSON number, integer or not, is stored as a double.
    if (value == e.end() || value->is_null()) {
    } else if (value->is_boolean()) {
      edit.value = value->get<bool>();
    } else if (value->is_number()) {
      edit.value = value->get<double>();
    } else if (value->is_string()) {
      edit.value = value->get<std::string>();
    } else {
      throw SheetError(where + ": the value must be a text, number, boolean or null");
    }
    edits.push_back(std::move(edit));
  }
  return edits;
}

}  // namespace orvane::sheet
