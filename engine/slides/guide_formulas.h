#pragma once
// DrawingML shape guides: the formulas of a geometry's avLst and gdLst ("*/ w 1 2",
// "pin 0 adj 50000", "sin wd2 cd8" …) evaluated in order over the built-in guides of a
// shape w × h. Every value stays finite and bounded, whatever the formulas say.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "slides/xml_query.h"

namespace orvane::slides {

class GuideValues {
 public:
  // The built-in guides (w, h, l, t, r, b, hc, vc, ss, ls, wd2…, hd2…, ssd2…, cd2, cd4,
  // 3cd4 …) of a shape w × h.
  GuideValues(double w, double h);

  // A number, or the value of a guide named so (0 for a name not defined).
  double operand(std::string_view token) const;
  // One formula; an unknown operator gives 0.
  double evaluate(std::string_view formula) const;
  // Each `gd` of the list, in order; later ones may use earlier ones. Adjustments named in
  // `overrides` keep their given value instead of the list's default.
  void define(const std::optional<Element>& list,
              const std::map<std::string, double>* overrides = nullptr);
  void set(const std::string& name, double value);

 private:
  std::map<std::string, double, std::less<>> values_;
};

}  // namespace orvane::slides
