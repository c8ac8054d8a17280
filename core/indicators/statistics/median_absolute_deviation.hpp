// Median of the absolute deviations of the last `period` values from their
// median, unscaled.
#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "core/assert.hpp"
#include "core/blocks/sorted_window_indicator.hpp"
#include "core/indicators/statistics/rolling_quantile.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// The middle value of an ascending list, or the midpoint of the two middle
// values for an even count.
inline double sorted_median(std::span<const double> s) {
    BRZ_ASSERT(!s.empty(), "median of an empty list");
    const std::size_t h = s.size() / 2;
    return s.size() % 2 == 1 ? s[h] : midpoint(s[h - 1], s[h]);
}

struct MedianAbsoluteDeviation : SortedWindowIndicator {
    std::vector<double> deviations;  // refilled by every answering update

    static Result<MedianAbsoluteDeviation> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        MedianAbsoluteDeviation m{{SortedWindow(period)}, {}};
        m.deviations.reserve(period);
        return m;
    }
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        const auto s = window.sorted();
        sorted_abs_deviations(s, sorted_median(s), deviations);
        return sorted_median(deviations);
    }
    void reset() {
        SortedWindowIndicator::reset();
        deviations.clear();
    }
};

}  // namespace brenzo::core
