// PivotReversal: pivots by the left/right rule. The candle `left` places
// from the newest of a window of left + right + 1 candles is a pivot high when
// its high is strictly above every other high of the window (a pivot low
// likewise for lows); the level of the latest pivot of each kind is kept until
// a newer one replaces it. A close crossing above the pivot-high level answers
// +1.0, one crossing below the pivot-low level -1.0, anything else 0.0, from
// the window's first fill on. Levels are set before the cross is tested, so a
// pivot can be crossed on the bar that reveals it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct PivotReversal {
    Ring<Candle> window;  // the last left + right + 1 candles, oldest first
    std::optional<double> pivot_high;
    std::optional<double> pivot_low;
    std::optional<double> previous_close;
    bool ready = false;
    std::size_t left = 2;
    std::size_t right = 2;

    // No upper bound on either side: a window whose storage cannot be had
    // throws std::bad_alloc (MemoryError at the boundary); a candle count that
    // would wrap is refused.
    static Result<PivotReversal> create(std::size_t left, std::size_t right) {
        if (Status e = check_periods(left, right)) return *e;
        if (left >= SIZE_MAX - right)
            return CoreError::invalid_period("pivot reversal window left + right + 1 exceeds the largest supported count");
        if (Status e = check_window_limits(left, right)) return *e;
        PivotReversal p;
        p.window = Ring<Candle>(left + right + 1);
        p.left = left;
        p.right = right;
        return p;
    }

    std::optional<double> update(const Candle& c) {
        if (window.full()) window.pop_front();
        window.push_back(c);
        if (!window.full()) {
            previous_close = c.close;
            return std::nullopt;
        }
        const Candle& mid = window[left];
        if (beats_all(mid.high, [](const Candle& k, double v) { return v > k.high; })) pivot_high = mid.high;
        if (beats_all(mid.low, [](const Candle& k, double v) { return v < k.low; })) pivot_low = mid.low;
        const double x = c.close, p = *previous_close;
        double answer = 0.0;
        if (pivot_high && x > *pivot_high && p <= *pivot_high) answer = 1.0;
        if (pivot_low && x < *pivot_low && p >= *pivot_low) answer = -1.0;
        previous_close = x;
        ready = true;
        return answer;
    }
    void reset() {
        window.clear();
        pivot_high.reset();
        pivot_low.reset();
        previous_close.reset();
        ready = false;
    }
    bool is_ready() const { return ready; }
    // Cannot wrap: create refused every count that would.
    std::size_t warmup_period() const { return left + right + 1; }

private:
    // Whether the candidate's v beats every other candle of the window; stops
    // at the first that holds level or beyond.
    template <class Beats>
    bool beats_all(double v, Beats beats) const {
        const std::size_t n = window.size();
        for (std::size_t i = 0; i < left; ++i)
            if (!beats(window[i], v)) return false;
        for (std::size_t i = left + 1; i < n; ++i)
            if (!beats(window[i], v)) return false;
        return true;
    }
};

}  // namespace brenzo::core
