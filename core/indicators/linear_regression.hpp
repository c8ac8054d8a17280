// The least-squares line of the last `period` values at the newest value.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/regression_indicator.hpp"

namespace brenzo::core {

struct LinearRegression : RegressionWindowIndicator {
    static Result<LinearRegression> create(std::size_t period) {
        return regression_indicator<LinearRegression>(period, "linear regression needs period >= 2");
    }
    std::optional<double> update(double x) { return regression_endpoint_step(r, x); }
};

}  // namespace brenzo::core
