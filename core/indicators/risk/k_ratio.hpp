// Rolling K-ratio: the least-squares slope of the cumulative-return curve of
// the last `period` returns against the observation number, over the
// standard error of that slope (n - 2 degrees of freedom).
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/return_window.hpp"

namespace brenzo::core {

// The regression over the window r_1..r_n, oldest first. The curve
// y_i = r_1 + ... + r_i is formed afresh, in the same order, on each of the
// three passes (sums, moments, residuals). A window whose curve is a straight
// line answers 0.0: a residual sum of 0, a window whose returns after the
// first are all equal, also as decimals (whose curve is straight although rounding bends it),
// and a residual too small to leave a standard error.
double k_ratio_regression(const Ring<double>& w);

struct KRatio : ReturnWindow {
    static Result<KRatio> create(std::size_t period) {
        if (Status e = check_min_period(period, 3, "k-ratio needs period >= 3")) return *e;
        return KRatio{{ReturnWindow(period)}};
    }
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        return k_ratio_regression(values);
    }
};

}  // namespace brenzo::core
