// Volume oscillator: the short simple mean of the volume against the long
// one, as a percentage of the long mean; 0.0 when the long mean is zero.
// Each mean is a running window sum (re-summed exactly every RESEED_LAPS
// laps) over the window's count of nonzero volumes: a window without volume
// has a mean of exactly zero, whatever rounding the running sum has kept
// from the volumes that left it, and one with volume a positive mean. Means
// that the decimals make equal (a held volume, whose sums need not divide
// back to it) answer exactly 0.0: a difference within a screen of the slow
// mean is looked at again on the windows themselves.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/zero_spread.hpp"
#include "core/blocks/window_sum.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct VolumeOscillator {
    WindowSum fast_volumes;
    WindowSum slow_volumes;
    std::size_t fast = 14;
    std::size_t slow = 28;
    std::size_t fast_since_resum = 0;
    std::size_t slow_since_resum = 0;
    double fast_n = 14.0, slow_n = 28.0;  // the periods as the means' divisors

    static Result<VolumeOscillator> create(std::size_t fast, std::size_t slow) {
        if (Status e = check_periods(fast, slow)) return *e;
        if (fast >= slow) return CoreError::invalid_period("VolumeOscillator needs fast < slow");
        if (slow > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return VolumeOscillator{WindowSum(fast), WindowSum(slow), fast, slow, 0, 0, static_cast<double>(fast),
                                static_cast<double>(slow)};
    }
    // volume comes from a validated candle (finite, not negative).
    [[gnu::always_inline]] std::optional<double> step(double volume) {
        advance(fast_volumes, fast_since_resum, volume);
        advance(slow_volumes, slow_since_resum, volume);
        if (!slow_volumes.full()) return std::nullopt;
        const double f = fast_volumes.sum / fast_n;
        const double s = slow_volumes.sum / slow_n;
        // NaN for both rare windows: one without volume (s 0), and one
        // whose sum is not finite (an overflow burst in it).
        const double q = ((f - s) * 100.0) / s;
        if (q != q) [[unlikely]]
            return odd_answer(s, q);
        if (std::fabs(f - s) <= s * SPREAD_SCREEN && means_tie()) [[unlikely]]
            return 0.0;
        return q;
    }
    // 0.0 for a window without volume, else q; a sum that is not finite is
    // summed again on the next step, and on each step after it until the
    // burst has left, so it counts no more from the step it leaves.
    [[gnu::cold, gnu::noinline]] double odd_answer(double s, double q) {
        if (!is_finite(fast_volumes.sum)) fast_since_resum = RESEED_LAPS * fast - 1;
        if (!is_finite(slow_volumes.sum)) slow_since_resum = RESEED_LAPS * slow - 1;
        return s == 0.0 ? 0.0 : q;
    }
    // Whether the two means are equal as decimals: the slow window (which
    // holds the fast one) level, or the means of the windows summed again
    // within the bound of each other.
    [[gnu::cold, gnu::noinline]] bool means_tie() const {
        if (window_is_level(slow_volumes.values)) return true;
        const double f = fast_volumes.exact() / static_cast<double>(fast);
        const double s = slow_volumes.exact() / static_cast<double>(slow);
        return difference_is_zero(f, s);
    }
    std::optional<double> update(const Candle& c) { return step(c.volume); }
    void reset() {
        fast_volumes.reset();
        slow_volumes.reset();
        fast_since_resum = 0;
        slow_since_resum = 0;
    }
    bool is_ready() const { return slow_volumes.full(); }
    std::size_t warmup_period() const { return slow; }
    std::tuple<std::size_t, std::size_t> periods() const { return {fast, slow}; }

private:
    // The running mean's step: the oldest volume out, the new one in, the
    // exact re-sum once every RESEED_LAPS laps; then the window's own word on
    // whether it holds volume.
    static void advance(WindowSum& w, std::size_t& since, double x) {
        w.step(x);
        if (++since >= RESEED_LAPS * w.period()) [[unlikely]] {
            w.rebuild();
            since = 0;
        }
        w.settle_nonnegative();
    }
};

}  // namespace brenzo::core
