// Slope of the least-squares line of the last `period` values, in value units
// per step.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/statistics/regression_indicator.hpp"

namespace brenzo::core {

// push comes first because it moves the window even while that is still filling. A value it
// refuses gives no answer: after 2, 3, 5, NaN, 4 at period 3 the window is {3, 5, 4} and the slope
// 0.5.
inline std::optional<double> regression_slope_step(RollingRegression& r, double x) {
    if (!r.push(x) || !r.full()) return std::nullopt;
    return regression_line(r).slope;
}

struct LinRegSlope : RegressionWindowIndicator {
    static Result<LinRegSlope> create(std::size_t period) {
        return regression_indicator<LinRegSlope>(period, "linear regression slope needs period >= 2");
    }
    std::optional<double> update(double x) { return regression_slope_step(r, x); }
    void batch(const double* x, std::size_t n, double* out, std::size_t out_len) {
        assert_batch_lengths(n, out_len);
        // The readout must name the same quantity that update returns, since both serve the one
        // output column.
        regression_batch(r, x, n, out, RegressionReadout::Slope, [&](double v) { return update(v); });
    }
};

}  // namespace brenzo::core
