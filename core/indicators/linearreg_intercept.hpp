// LINEARREG_INTERCEPT: the least-squares line of the last `period` values at
// x = 0, the oldest value of the window.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/regression_indicator.hpp"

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
};

}  // namespace brenzo::core
