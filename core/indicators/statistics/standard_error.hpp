// Standard error of the regression over the last `period` values:
// sqrt(SSE / (n - 2)).
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/statistics/residual_window.hpp"

namespace brenzo::core {

inline std::optional<double> standard_error_step(ResidualWindow& w, double x) {
    if (!w.accept(x)) return std::nullopt;
    const double nf = static_cast<double>(w.period_);
    // Two fitted coefficients leave n - 2 degrees of freedom. The minimum period of 3 set in
    // create keeps the divisor at 1 or more; a period of 2 would divide by zero.
    return std::sqrt(w.residual_sum_of_squares() / (nf + (-2.0)));
}

struct StandardError : ResidualWindow {
    static Result<StandardError> create(std::size_t period) {
        if (Status e = check_min_period(period, 3, "standard error needs period >= 3")) return *e;
        return StandardError{ResidualWindow(period)};
    }
    std::optional<double> update(double x) { return standard_error_step(*this, x); }
};

}  // namespace brenzo::core
