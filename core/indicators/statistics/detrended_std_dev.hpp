// Population standard deviation of the residuals about the least-squares line
// of the last `period` values: sqrt(SSE / n).
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/statistics/residual_window.hpp"

namespace brenzo::core {

inline std::optional<double> detrended_std_dev_step(ResidualWindow& w, double x) {
    if (!w.accept(x)) return std::nullopt;
    return std::sqrt(w.residual_sum_of_squares() / static_cast<double>(w.period_));
}

struct DetrendedStdDev : ResidualWindow {
    static Result<DetrendedStdDev> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, "detrended stddev needs period >= 2")) return *e;
        return DetrendedStdDev{ResidualWindow(period)};
    }
    std::optional<double> update(double x) { return detrended_std_dev_step(*this, x); }
};

}  // namespace brenzo::core
