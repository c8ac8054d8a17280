// The trend label of the last `period` values: the sign of their
// least-squares slope against the positions 0 .. n-1 (+1 rising, -1 falling,
// 0 flat). The slope is never divided out; the window is summed again for
// every value. A slope the exact data make 0 (a window symmetric in time, on
// a grid) comes out a few units of rounding away from it; a slope within
// that bound of the values' magnitude is flat.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/zero_spread.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct TrendLabel {
    Ring<double> window;

    static Result<TrendLabel> create(std::size_t period) {
        if (period < 2) return CoreError::invalid_period("trend label needs period >= 2");
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        TrendLabel t;
        t.window = Ring<double>(period);
        return t;
    }

    [[gnu::always_inline]] std::optional<double> update(double y) {
        if (!is_finite(y)) return std::nullopt;
        if (window.full()) window.pop_front();
        window.push_back(y);
        if (!window.full()) return std::nullopt;
        const std::size_t m = window.size();
        if (m == 2) {
            // The two positions' terms of the loops below, unrolled (their
            // leading 0.0 + changes no sign that reaches the label).
            const double a = window[0], b = window[1];
            const double mean = (a + b) / 2.0;
            return label((-0.5) * (a - mean) + 0.5 * (b - mean), mean, 2.0);
        }
        const double n = static_cast<double>(m);
        double sum = 0.0;
        for (std::size_t i = 0; i < m; ++i) sum = sum + window[i];
        const double mean = sum / n;
        const double centre = (n - 1.0) * 0.5;
        // The position as a double counter: the same whole numbers as the
        // index converted, without the conversion.
        double s = 0.0, at = 0.0;
        for (std::size_t i = 0; i < m; ++i, at = at + 1.0) s = s + (at - centre) * (window[i] - mean);
        return label(s, mean, n);
    }

    // The sign of the centred sum s of n values whose mean is `mean`:
    // screened at the mean's magnitude (one compare), the window's largest
    // taken only where the screen passes.
    [[gnu::always_inline]] double label(double s, double mean, double n) const {
        if (std::fabs(s) <= std::fabs(mean) * ((n * n) * SPREAD_SCREEN)) [[unlikely]]
            if (s != 0.0)
                return centred_sum_sign(s, window.size(), magnitude());
        return s > 0.0 ? 1.0 : s < 0.0 ? -1.0 : 0.0;
    }

    void reset() { window.clear(); }
    // The largest magnitude of the window's values.
    [[gnu::cold, gnu::noinline]] double magnitude() const {
        const ValueRange r = value_range(window);
        return std::fabs(r.lo) > std::fabs(r.hi) ? std::fabs(r.lo) : std::fabs(r.hi);
    }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return window.capacity(); }
    std::size_t period() const { return window.capacity(); }
};

}  // namespace brenzo::core
