// Coefficient of determination of the least-squares line of the last
// `period` values; 1.0 for a window without spread.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/statistics/regression_indicator.hpp"

namespace brenzo::core {

// Explained over total squared deviation. For {2, 3, 5} the slope is 1.5 and denominator / n is 2,
// so 2.25 * 2 = 4.5 over s = 4.6667 gives 0.9643.
inline std::optional<double> regression_r2_step(RollingRegression& r, double x) {
    if (!r.push(x) || !r.full()) return std::nullopt;
    const double n = static_cast<double>(r.period);
    const double slope = regression_line(r).slope;
    const double m = r.sum_y / n;
    double s = r.sum_yy - (m * n) * m;
    // Written as a negation so that NaN, as well as a negative rounding result, becomes 0 and is
    // answered with 1.0.
    if (!(s > 0.0)) s = 0.0;
    if (s == 0.0) return 1.0;
    double r2 = ((slope * slope) * (r.denominator / n)) / s;
    // Rounding can carry the ratio slightly outside [0, 1].
    if (r2 < 0.0) r2 = 0.0;
    if (r2 > 1.0) r2 = 1.0;
    return r2;
}

struct RSquared : RegressionWindowIndicator {
    static Result<RSquared> create(std::size_t period) {
        return regression_indicator<RSquared>(period, "R\u00b2 needs period >= 2");
    }
    std::optional<double> update(double x) { return regression_r2_step(r, x); }
    void batch(const double* x, std::size_t n, double* out, std::size_t out_len) {
        assert_batch_lengths(n, out_len);
        regression_batch(r, x, n, out, RegressionReadout::RSquared, [&](double v) { return update(v); });
    }
};

}  // namespace brenzo::core
