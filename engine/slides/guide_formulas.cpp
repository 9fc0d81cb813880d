/*
 * Evaluates DrawingML shape-guide formulas over a name-to-value table seeded with the built-in
 * guides of a w × h shape. define walks a gd list in order and sets each name from an override or
 * from evaluate, so a formula sees only the guides set before it. Every stored and computed value
 * passes through bounded, which turns NaN and infinities into 0 and clamps the rest to ±1e12, and
 * division by zero gives 0.
 */
#include "slides/guide_formulas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orvane::slides {
namespace {

// Far beyond any shape (a slide is about 10^7 EMU across), small enough that products of
// two values stay finite.
constexpr double kBound = 1e12;
// A gd list is cut off after this many guides.
constexpr std::size_t kMaxGuides = 2000;
constexpr double kAngleUnit = 60000;  // angles in 60000ths of a degree

double bounded(double v) { return std::isfinite(v) ? std::clamp(v, -kBound, kBound) : 0; }
double radians(double angle) { return angle / kAngleUnit * std::numbers::pi / 180; }
double quotient(double a, double b) { return b == 0 ? 0 : a / b; }

}  // namespace

GuideValues::GuideValues(double w, double h) {
  // Negative sizes count by magnitude.
  w = bounded(std::fabs(w)), h = bounded(std::fabs(h));
  const double ss = std::min(w, h), ls = std::max(w, h);
  // The angle guides are in 60000ths of a degree: cd2 is 180°, cd4 90°, cd8 45°, 3cd4 270°.
  values_ = {{"w", w},          {"h", h},           {"l", 0},          {"t", 0},
             {"r", w},          {"b", h},           {"hc", w / 2},     {"vc", h / 2},
             {"ss", ss},        {"ls", ls},         {"cd2", 10800000}, {"cd4", 5400000},
             {"cd8", 2700000},  {"3cd4", 16200000}, {"3cd8", 8100000}, {"5cd8", 13500000},
             {"7cd8", 18900000}};
  // For example, w 1000 gives wd2 500 and wd3 333.33…
  for (int d : {2, 3, 4, 5, 6, 8, 10, 12, 16, 32}) {
    const std::string n = std::to_string(d);
    values_["wd" + n] = w / d;
    values_["hd" + n] = h / d;
    values_["ssd" + n] = ss / d;
  }
}

double GuideValues::operand(std::string_view token) const {
  // A literal number is tried before a guide name and is clamped the same way.
  if (auto v = parseDecimal(token)) return bounded(*v);
  if (auto it = values_.find(token); it != values_.end()) return it->second;
  return 0;
}

double GuideValues::evaluate(std::string_view formula) const {
  std::array<std::string_view, 4> words{};
  std::size_t count = 0;
  // Splits the formula into at most four whitespace-separated words, ignoring any further ones.
  // Missing operands stay empty words.
  while (count < words.size()) {
    const auto start = formula.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) break;
    formula.remove_prefix(start);
    const auto end = std::min(formula.find_first_of(" \t\r\n"), formula.size());
    words[count++] = formula.substr(0, end);
    formula.remove_prefix(end);
  }
  if (count == 0) return 0;
  const std::string_view op = words[0];
  const double x = operand(words[1]), y = operand(words[2]), z = operand(words[3]);
  double r = 0;
  if (op == "val")
    r = x;
  else if (op == "*/")
    r = quotient(x * y, z);
  else if (op == "+-")
    r = x + y - z;
  else if (op == "+/")
    r = quotient(x + y, z);
  else if (op == "?:")
    r = x > 0 ? y : z;
  else if (op == "abs")
    r = std::fabs(x);
  else if (op == "at2")
    r = std::atan2(y, x) * 180 / std::numbers::pi * kAngleUnit;
  else if (op == "cat2")
    r = x * std::cos(std::atan2(z, y));
  else if (op == "sat2")
    r = x * std::sin(std::atan2(z, y));
  else if (op == "cos")
    r = x * std::cos(radians(y));
  else if (op == "sin")
    r = x * std::sin(radians(y));
  else if (op == "tan")
    r = x * std::tan(radians(y));
  else if (op == "max")
    r = std::max(x, y);
  else if (op == "min")
    r = std::min(x, y);
  else if (op == "mod")
    r = std::sqrt(x * x + y * y + z * z);
  else if (op == "pin")
    r = y < x ? x : y > z ? z : y;
  else if (op == "sqrt")
    r = x > 0 ? std::sqrt(x) : 0;
  return bounded(r);
}

void GuideValues::define(const std::optional<Element>& list,
                         const std::map<std::string, double>* overrides) {
  if (!list) return;
  std::size_t seen = 0;
  for (const Element& gd : list->children()) {
    if (gd.localName() != "gd") continue;
    // Guides past kMaxGuides are never defined, so formulas that name them later read 0.
    if (++seen > kMaxGuides) break;
    std::string name(attrText(gd, "name"));
    // An unnamed gd is skipped; its formula is never evaluated.
    if (name.empty()) continue;
    if (overrides) {
      // An override replaces the formula for its name; like every set, it is bounded too.
      if (auto given = overrides->find(name); given != overrides->end()) {
        set(name, given->second);
        continue;
      }
    }
    set(name, evaluate(attrText(gd, "fmla")));
  }
}

void GuideValues::set(const std::string& name, double value) { values_[name] = bounded(value); }

}  // namespace orvane::slides
