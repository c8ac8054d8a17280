// ROLLINGMINMAX: min-max scaling of the newest value between the smallest and
// the largest of the last `period` values, 0.0 to 1.0 (0.5 for a flat window).
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/window_extremes.hpp"
#include "core/indicators/statistics/value_ring_indicator.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct RollingMinMax : AnsweringRingIndicator {
    static Result<RollingMinMax> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        if (period == 1) return CoreError::invalid_period("min-max scaler needs period >= 2");
        return RollingMinMax{{{Ring<double>(period)}, std::nullopt}};
    }
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        const double hi = window_max(ring);
        const double lo = window_min(ring);
        const double range = hi - lo;
        double v = 0.5;
        if (range > 0.0) {
            // A range that overflows is taken at half scale, which is exact.
            v = is_finite(range) ? (x - lo) / range : (x * 0.5 - lo * 0.5) / (hi * 0.5 - lo * 0.5);
        }
        return answer(v);
    }
    // Blocks of finite values (value_window_batch): the window extremes by
    // the vector kernel (the oldest of equal values, as the scans keep), the
    // scaled values and their divisions in its last pass. Blocks, because the
    // vector extremes outrun the value-by-value windows.
    void batch(const double* x, std::size_t n, double* out, std::size_t out_len) {
        assert_batch_lengths(n, out_len);
        const std::size_t w = ring.capacity();
        const std::size_t at = value_window_batch(ring, x, n, out, [&](double v) { return update(v); },
                           [&](const double* win, std::size_t k, double* o, double* hh, double* ll) {
                               fast::min_max_windows(win, w, k, hh, ll, o);
                           });
        if (at < n) last = out[at];
    }
};

}  // namespace brenzo::core
