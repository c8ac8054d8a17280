// The least-squares line of the last `period` values at the newest value.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/statistics/regression_indicator.hpp"

namespace brenzo::core {

// The answer is the fitted line at x = period - 1. For the window {2, 3, 5} the intercept is
// 1.8333 and the slope 1.5, so the end point is 1.8333 + 2 * 1.5 = 4.8333.
struct LinearRegression : RegressionWindowIndicator {
    static Result<LinearRegression> create(std::size_t period) {
        return regression_indicator<LinearRegression>(period, "linear regression needs period >= 2");
    }
    std::optional<double> update(double x) { return regression_endpoint_step(r, x); }
    void batch(const double* x, std::size_t n, double* out, std::size_t out_len) {
        assert_batch_lengths(n, out_len);
        regression_batch(r, x, n, out, RegressionReadout::Endpoint, [&](double v) { return update(v); });
    }
};

}  // namespace brenzo::core
