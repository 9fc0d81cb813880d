/*
 * Fits trendlines to a series' points. fitTrend drops non-finite and out-of-domain pairs, takes
 * logarithms of x or y for the log, exp and power kinds, and then either solves polynomial least
 * squares through leastSquares or keeps a running moving average. The coefficients land in
 * TrendFit::c in the curve's own form. at then evaluates the curve and equation prints it, both
 * picking the formula by the type string.
 */
#include "slides/chart_trend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

namespace orvane::slides {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Least squares of ys against the basis functions of x: the coefficients, or nothing when
// the normal equations are singular.
std::optional<std::vector<double>> leastSquares(
    const std::vector<double>& xs, const std::vector<double>& ys,
    const std::function<double(double, std::size_t)>& basis, std::size_t terms) {
  if (xs.size() < terms || terms == 0) return std::nullopt;
  // The augmented normal-equation matrix. m[i][j] sums basis i times basis j over the points, and
  // the last column sums basis i times y. For a line with basis 1 and x it is [[n, Σx, Σy], [Σx,
  // Σx², Σxy]].
  std::vector<std::vector<double>> m(terms, std::vector<double>(terms + 1, 0));
  for (std::size_t k = 0; k < xs.size(); ++k) {
    for (std::size_t i = 0; i < terms; ++i) {
      const double bi = basis(xs[k], i);
      for (std::size_t j = 0; j < terms; ++j) m[i][j] += bi * basis(xs[k], j);
      m[i][terms] += bi * ys[k];
    }
  }
  // Gaussian elimination with partial pivoting.
  for (std::size_t col = 0; col < terms; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < terms; ++r)
      if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
    // A pivot no larger than 1e-12, or a NaN (the negated comparison catches it), means the basis
    // columns are dependent, as when every x is the same.
    if (!(std::fabs(m[pivot][col]) > 1e-12)) return std::nullopt;
    std::swap(m[col], m[pivot]);
    // Every other row is cleared, above the pivot as well as below, so the matrix ends diagonal.
    // Each coefficient is then a single division, with no back substitution.
    for (std::size_t r = 0; r < terms; ++r) {
      if (r == col) continue;
      const double f = m[r][col] / m[col][col];
      for (std::size_t c = col; c <= terms; ++c) m[r][c] -= f * m[col][c];
    }
  }
  std::vector<double> out(terms);
  for (std::size_t i = 0; i < terms; ++i) out[i] = m[i][terms] / m[i][i];
  if (!std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); }))
    return std::nullopt;
  return out;
}

double rSquared(const std::vector<double>& ys, const std::function<double(std::size_t)>& fitted) {
  double mean = 0;
  for (double y : ys) mean += y;
  mean /= static_cast<double>(ys.size());
  double residual = 0, total = 0;
  for (std::size_t k = 0; k < ys.size(); ++k) {
    residual += (ys[k] - fitted(k)) * (ys[k] - fitted(k));
    total += (ys[k] - mean) * (ys[k] - mean);
  }
  // When all ys are equal, total stays 0, and the series counts as a perfect fit instead of
  // dividing by zero.
  return total > 0 ? 1 - residual / total : 1;
}

std::string shown(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4g", v);
  return buffer;
}

// "+ 2" or "- 2" after a term.
std::string signed_(double v) { return (v < 0 ? " - " : " + ") + shown(std::fabs(v)); }

}  // namespace

double TrendFit::at(double x) const {
  if (type == "movingAvg" || c.size() < 2) return kNaN;
  if (type == "exp") return c[0] * std::exp(c[1] * x);
  if (type == "log") return x > 0 ? c[0] + c[1] * std::log(x) : kNaN;
  if (type == "power") return x > 0 ? c[0] * std::pow(x, c[1]) : kNaN;
  double y = 0;
  // Horner's rule from the highest coefficient: c = {21, -8, 1} at x = 2 gives (1·2 - 8)·2 + 21 =
  // 9.
  for (std::size_t i = c.size(); i-- > 0;) y = y * x + c[i];
  return y;
}

std::string TrendFit::equation() const {
  if (type == "movingAvg" || c.size() < 2) return {};
  if (type == "exp") return "y = " + shown(c[0]) + "e^(" + shown(c[1]) + "x)";
  if (type == "log") return "y = " + shown(c[1]) + "ln(x)" + signed_(c[0]);
  if (type == "power") return "y = " + shown(c[0]) + "x^" + shown(c[1]);
  static const char* const kPowers[] = {"", "", "²", "³", "⁴", "⁵", "⁶"};
  std::string out = "y = ";
  // Terms run from the highest power down to x¹, and the constant is appended after the loop.
  // Powers above 6, which fitTrend's clamp never produces, would get a bare x.
  for (std::size_t i = c.size(); i-- > 1;) {
    const std::string term = std::string("x") + (i < 7 ? kPowers[i] : "");
    if (i + 1 < c.size()) {
      out += signed_(c[i]) + term;
    } else {
      // The leading term without a coefficient of one: "y = x² - 8x + 21".
      const std::string k = shown(c[i]);
      out += (k == "1" ? "" : k == "-1" ? "-" : k) + term;
    }
  }
  return out + signed_(c[0]);
}

std::optional<TrendFit> fitTrend(const Trendline& trend, const std::vector<double>& xsIn,
                                 const std::vector<double>& ysIn) {
  TrendFit fit;
  fit.type = trend.type;
  // These transforms make each kind a straight-line fit. Power, for example, becomes ln y = ln c0
  // + c1·ln x, which is linear in ln x.
  const bool logX = trend.type == "log" || trend.type == "power";
  const bool logY = trend.type == "exp" || trend.type == "power";
  std::vector<double> xs, ys;
  for (std::size_t k = 0; k < xsIn.size() && k < ysIn.size(); ++k) {
    const double x = xsIn[k], y = ysIn[k];
    if (!std::isfinite(x) || !std::isfinite(y) || (logX && x <= 0) || (logY && y <= 0)) continue;
    xs.push_back(logX ? std::log(x) : x);
    ys.push_back(logY ? std::log(y) : y);
  }

  if (trend.type == "movingAvg") {
    const auto period = static_cast<std::size_t>(std::max(trend.period, 2));
    if (xs.size() < period) return std::nullopt;
    // A running sum: one pass however long the period.
    double sum = 0;
    for (std::size_t k = 0; k < xs.size(); ++k) {
      sum += ys[k];
      if (k >= period) sum -= ys[k - period];
      // Each average is placed at the x of its window's last point. With period 3 over ys 1, 2, 3,
      // 4 this gives (x3, 2) and (x4, 3).
      if (k + 1 >= period) fit.averages.emplace_back(xs[k], sum / static_cast<double>(period));
    }
    return fit;
  }

  // A fixed intercept (linear, poly: y at 0; exp: y at 0, so ln of it) leaves the other
  // terms to fit against what remains.
  std::optional<double> fixed;
  // log and power ignore a set intercept. exp ignores one that is not positive, since it has no
  // logarithm.
  if (trend.intercept && (trend.type == "linear" || trend.type == "poly")) fixed = *trend.intercept;
  if (trend.intercept && trend.type == "exp" && *trend.intercept > 0)
    fixed = std::log(*trend.intercept);
  const std::size_t degree =
      trend.type == "poly" ? static_cast<std::size_t>(std::clamp(trend.order, 2, 6)) : 1;
  std::vector<double> target = ys;
  if (fixed)
    for (double& y : target) y -= *fixed;
  // With a fixed intercept the constant basis is dropped. A line through 5 fits only its slope,
  // against y - 5, with a single term, and c becomes {5, slope}.
  const std::size_t first = fixed ? 1 : 0;  // the lowest power fitted
  const auto coefficients = leastSquares(
      xs, target,
      [&](double x, std::size_t i) { return std::pow(x, static_cast<double>(i + first)); },
      degree + 1 - first);
  if (!coefficients) return std::nullopt;
  std::vector<double> c(degree + 1, fixed.value_or(0));
  for (std::size_t i = 0; i < coefficients->size(); ++i) c[i + first] = (*coefficients)[i];
  // R² is measured here, before c[0] is turned back from its logarithm, so for exp and power it
  // compares ln y with the fit in logarithmic space.
  fit.rSquared = rSquared(ys, [&](std::size_t k) {
    double y = 0;
    for (std::size_t i = c.size(); i-- > 0;) y = y * xs[k] + c[i];
    return y;
  });
  // Back from the fitted (logarithmic) space to the curve's own coefficients.
  if (logY) c[0] = std::exp(c[0]);
  fit.c = std::move(c);
  return fit;
}

}  // namespace orvane::slides
