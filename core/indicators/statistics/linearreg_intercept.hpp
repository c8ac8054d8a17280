// LINEARREG_INTERCEPT: the least-squares line of the last `period` values at
// x = 0, the oldest value of the window.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/statistics/regression_indicator.hpp"

namespace brenzo::core {

inline std::optional<double> regression_intercept_step(RollingRegression& r, double x) {
    if (!r.push(x) || !r.full()) return std::nullopt;
    return regression_line(r).intercept;
}

struct LinearRegIntercept : RegressionWindowIndicator {
    static Result<LinearRegIntercept> create(std::size_t period) {
        return regression_indicator<LinearRegIntercept>(period, "linear regression intercept needs period >= 2");
    }
    std::optional<double> update(double x) { return regression_intercept_step(r, x); }
    void batch(const double* x, std::size_t n, double* out, std::size_t out_len) {
        assert_batch_lengths(n, out_len);
        regression_batch(r, x, n, out, RegressionReadout::Intercept, [&](double v) { return update(v); });
    }
};

}  // namespace brenzo::core
