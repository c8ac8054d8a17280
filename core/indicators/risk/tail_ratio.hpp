// Rolling tail ratio: the 95th percentile of the last `period` returns over
// the magnitude of their 5th percentile, both interpolated on the sorted
// window.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/sorted_window_indicator.hpp"
#include "core/indicators/statistics/rolling_quantile.hpp"

namespace brenzo::core {

struct TailQuantiles {
    double upper;  // at 0.95
    double lower;  // at 0.05
};
inline TailQuantiles tail_quantiles(const SortedWindow& w) {
    return {interpolated_quantile(w.sorted(), 0.95), interpolated_quantile(w.sorted(), 0.05)};
}

struct TailRatio : SortedWindowIndicator {
    static Result<TailRatio> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, "tail ratio needs period >= 2")) return *e;
        return TailRatio{{SortedWindow(period)}};
    }
    // A lower percentile of 0 (or NaN) answers 0.0; the upper keeps its sign.
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        const TailQuantiles q = tail_quantiles(window);
        const double m = std::fabs(q.lower);
        if (!(m > 0.0)) return 0.0;
        return q.upper / m;
    }
};

}  // namespace brenzo::core
