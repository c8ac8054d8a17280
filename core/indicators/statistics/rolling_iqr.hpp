// Interquartile range of the last `period` values: the 0.75 quantile minus
// the 0.25 quantile, both interpolated.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/sorted_window_indicator.hpp"
#include "core/indicators/statistics/rolling_quantile.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct RollingIqr : SortedWindowIndicator {
    static Result<RollingIqr> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return RollingIqr{{SortedWindow(period)}};
    }
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        const auto s = window.sorted();
        const double q1 = interpolated_quantile(s, 0.25);
        const double q3 = interpolated_quantile(s, 0.75);
        return q3 - q1;
    }
};

}  // namespace brenzo::core
