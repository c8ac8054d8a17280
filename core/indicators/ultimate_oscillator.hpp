// Ultimate oscillator: buying pressure over true range in three windows,
// weighted 4:2:1. The window sums are plain running sums over one shared ring
// of (pressure, range) pairs.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>

#include "core/indicators/oscillator_rows.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// One bar's close above its true low, and its true range; the same pair type also holds the window
// sums of both.
struct PressurePair {
    double bp;
    double tr;
};

struct UltimateOscillator {
    std::optional<double> prev_close;
    std::optional<double> value;
    Ring<PressurePair> pressure;
    std::size_t short_w = 7, mid_w = 14, long_w = 28;
    std::size_t max_window = 28;
    PressurePair short_sums{0.0, 0.0}, mid_sums{0.0, 0.0}, long_sums{0.0, 0.0};
    // Pairs taken since the last reset; unlike the ring's size it keeps growing once old pairs are
    // dropped.
    std::size_t pushed = 0;

    static Result<UltimateOscillator> create(std::size_t s, std::size_t m, std::size_t l) {
        if (s == 0 || m == 0 || l == 0) return CoreError::period_zero();
        const std::size_t mx = std::max({s, m, l});
        // The ring holds one pair more than the largest window.
        if (mx == SIZE_MAX)
            return CoreError::invalid_period("UltimateOscillator window must be less than 18446744073709551615");
        UltimateOscillator u;
        u.pressure = Ring<PressurePair>(mx + 1);
        u.short_w = s;
        u.mid_w = m;
        u.long_w = l;
        u.max_window = mx;
        return u;
    }

    std::optional<double> update(const Candle& c) {
        if (!prev_close) {
            // The first candle only supplies the previous close: it adds no pair and does not
            // count in pushed.
            prev_close = c.close;
            return std::nullopt;
        }
        const double p = *prev_close;
        prev_close = c.close;
        // The previous close widens the bar, so gaps count. After a close of 10, a bar with high
        // 12, low 11 and close 11.5 has true low 10, pressure 1.5 and range 2.
        const double true_low = c.low < p ? c.low : p;
        const double true_high = c.high > p ? c.high : p;
        const PressurePair pr{c.close - true_low, true_high - true_low};
        pressure.push_back(pr);
        for (PressurePair* sums : {&short_sums, &mid_sums, &long_sums}) {
            sums->bp = sums->bp + pr.bp;
            sums->tr = sums->tr + pr.tr;
        }
        const std::size_t count = pressure.size();
        const std::size_t windows[3] = {short_w, mid_w, long_w};
        PressurePair* sums[3] = {&short_sums, &mid_sums, &long_sums};
        for (int k = 0; k < 3; ++k) {
            if (count > windows[k]) {
                // The newest pair sits at count - 1, so the one that has just left a window of w
                // pairs is w places before it: with w = 7 and count = 8 that is index 0. The
                // windows may come in any order of length, since each finds its own leaving pair.
                const PressurePair& old = pressure[count - 1 - windows[k]];
                sums[k]->bp = sums[k]->bp - old.bp;
                sums[k]->tr = sums[k]->tr - old.tr;
            }
        }
        // Dropped only after all three sums are settled, because the longest window has just read
        // this oldest pair. Between calls the ring therefore holds at most max_window pairs, which
        // leaves room for the next push.
        if (pressure.size() > max_window) pressure.pop_front();
        ++pushed;
        if (pushed < max_window) return std::nullopt;
        // A window without any range counts as a ratio of one half, times its weight: 2.0, 1.0 and
        // 0.5. If all three are flat, the answer is 3.5 * 100 / 7 = 50, the middle of the scale.
        const double st = short_sums.tr == 0.0 ? 2.0 : (short_sums.bp / short_sums.tr) * 4.0;
        const double mt = mid_sums.tr == 0.0 ? 1.0 : (mid_sums.bp / mid_sums.tr) * 2.0;
        const double lt = long_sums.tr == 0.0 ? 0.5 : long_sums.bp / long_sums.tr;
        value = (((mt + st) + lt) * 100.0) / 7.0;
        return value;
    }
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        return candle_rows_scalar(hlc_columns(cols), out, out_len, [&](const Candle& c) { return update(c); });
    }
    void reset() {
        prev_close.reset();
        value.reset();
        pressure.clear();
        // The sums must be cleared together with the ring, as they are only ever adjusted by the
        // pairs entering and leaving it.
        short_sums = mid_sums = long_sums = PressurePair{0.0, 0.0};
        pushed = 0;
    }
    bool is_ready() const { return value.has_value(); }
    std::size_t warmup_period() const { return max_window + 1; }
    std::tuple<std::size_t, std::size_t, std::size_t> periods() const { return {short_w, mid_w, long_w}; }
    std::optional<double> current() const { return value; }
};

}  // namespace brenzo::core
