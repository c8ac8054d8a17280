// Klinger volume oscillator: a signed volume force from the direction of
// high + low + close and the bar's range against the range accumulated while
// that direction holds, answered as the fast minus the slow exponential
// average of the force. A force that is not finite feeds neither average.
// Sums that differ by no more than their rounding bound are equal (a tie of
// prices on a decimal grid): the trend is kept.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/decimal_ties.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Kvo {
    std::optional<double> prev_range;
    ExponentialAverage fast_average;
    ExponentialAverage slow_average;
    std::size_t fast = 34;
    std::size_t slow = 55;
    double prev_hlc = 0.0;
    double cumulative_range = 0.0;
    std::int8_t trend = 0;
    double prev_bound = 0.0;  // the rounding bound of prev_hlc

    static Result<Kvo> create(std::size_t fast, std::size_t slow) {
        if (Status e = check_periods(fast, slow)) return *e;
        if (fast >= slow) return CoreError::invalid_period("KVO needs fast < slow");
        if (slow > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return Kvo{std::nullopt, ExponentialAverage(fast), ExponentialAverage(slow), fast, slow};
    }
    std::optional<double> update(const Candle& c) { return kvo_step(c.high, c.low, c.close, c.volume); }

    std::optional<double> kvo_step(double h, double l, double c, double v) {
        const double range = h - l;
        const double hlc = (h + l) + c;
        const std::optional<double> last_range = std::exchange(prev_range, range);
        const double bound = candle_sum_bound(h, l, c, hlc);
        const double last_hlc = std::exchange(prev_hlc, hlc);
        const double last_bound = std::exchange(prev_bound, bound);
        if (!last_range) return std::nullopt;
        const std::int8_t t = rises_beyond(last_hlc, last_bound, hlc, bound)   ? 1
                              : falls_beyond(last_hlc, last_bound, hlc, bound) ? -1
                                                                                : trend;
        cumulative_range = t == trend && trend != 0 ? cumulative_range + range : *last_range + range;
        trend = t;
        double force = 0.0;
        if (cumulative_range != 0.0) {
            double q = range / cumulative_range;
            q = q + -1.0;
            q = q + q;
            q = std::fabs(q);
            q = q * v;
            q = static_cast<double>(t) * q;
            force = q * 100.0;
        }
        if (!is_finite(force)) return std::nullopt;
        const std::optional<double> f = fast_average.step(force);
        const std::optional<double> s = slow_average.step(force);
        if (f && s) return *f - *s;
        return std::nullopt;
    }
    void reset() {
        prev_range.reset();
        fast_average.reset();
        slow_average.reset();
        prev_hlc = 0.0;
        cumulative_range = 0.0;
        trend = 0;
        prev_bound = 0.0;
    }
    bool is_ready() const { return fast_average.seeded && slow_average.seeded; }
    std::size_t warmup_period() const { return slow + 1; }
    std::tuple<std::size_t, std::size_t> periods() const { return {fast, slow}; }
};

}  // namespace brenzo::core
