#pragma once
// Trendlines fitted to a series' values by least squares (linear, polynomial, exponential,
// logarithmic, power) or drawn as a moving average.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "slides/slide_model.h"

namespace orvane::slides {

struct TrendFit {
  std::string type;
  // linear, poly: y = Σ c[i]·xⁱ; exp: y = c[0]·e^(c[1]·x); log: y = c[0] + c[1]·ln x;
  // power: y = c[0]·x^c[1].
  std::vector<double> c;
  std::vector<std::pair<double, double>> averages;  // movingAvg: the averaged points
  double rSquared = 0;

  // The curve's value at x; NaN outside its domain (x ≤ 0 for log and power).
  double at(double x) const;
  // "y = 1.5x + 2", "y = 3e^(0.2x)", … ; empty for a moving average.
  std::string equation() const;
};

// The trend of the points (xs[i], ys[i]); pairs with a non-finite value, and those outside
// the type's domain, are left out. Nothing when too few points remain.
std::optional<TrendFit> fitTrend(const Trendline& trend, const std::vector<double>& xs,
                                 const std::vector<double>& ys);

}  // namespace orvane::slides
