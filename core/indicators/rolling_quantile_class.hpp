// RollingQuantile: one linearly interpolated quantile of the last `period`
// values, at a fraction fixed at construction.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/rolling_quantile.hpp"
#include "core/indicators/sorted_window_indicator.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct RollingQuantile : SortedWindowIndicator {
    double q = 0.5;

    static Result<RollingQuantile> create(std::size_t period, double quantile) {
        if (Status e = check_period(period)) return *e;
        if (!is_finite(quantile) || quantile < 0.0 || quantile > 1.0)
            return CoreError::invalid_parameter("rolling quantile must be a finite value in [0.0, 1.0]");
        return RollingQuantile{{SortedWindow(period)}, quantile};
    }
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        return interpolated_quantile(window.sorted(), q);
    }
    double quantile() const { return q; }
};

}  // namespace brenzo::core
