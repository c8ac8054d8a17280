// Order statistics over a sorted window: the linearly interpolated quantile
// and the absolute deviations from a centre, produced already sorted; and
// RollingQuantile, one interpolated quantile of the last `period` values at a
// fraction fixed at construction.
#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "core/blocks/sorted_window_indicator.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Quantile q of m >= 1 ascending values: position (m - 1) * q, interpolated
// between its two neighbours as (b - a) * w + a. A weight of 0 answers a
// itself; a gap b - a that overflows is weighed as a * (1 - w) + b * w.
double interpolated_quantile(std::span<const double> s, double q);

// The absolute deviations of the ascending values s from c, in ascending
// order, by one merge outwards from the centre. `out` is the caller's scratch;
// its storage is reused.
void sorted_abs_deviations(std::span<const double> s, double c, std::vector<double>& out);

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
