// TD moving average pair: simple means of the median price (high + low) / 2
// over a short (ST1) and a long (ST2) window.
#pragma once
#include <array>
#include <cstddef>
#include <cmath>
#include <optional>
#include <span>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/indicators/moving_averages/sma.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The held values of a running mean summed oldest first from -0.0, each
// scaled by `scale` (a power of two).
inline double running_mean_held_sum(const RunningMean& m, double scale) {
    double s = -0.0;
    if (m.filled == m.period) {
        for (std::size_t i = m.head; i < m.period; ++i) s = s + m.ring[i] * scale;
        for (std::size_t i = 0; i < m.head; ++i) s = s + m.ring[i] * scale;
    } else {
        for (std::size_t i = 0; i < m.filled; ++i) s = s + m.ring[i] * scale;
    }
    return s;
}

// The running mean that survives medians near the largest double. When the
// running sum overflows, the window is re-summed exactly on every step until
// each value held at the overflow has left (period + 1 steps), so the sum is
// exact again once the huge values are gone; while the plain re-sum still
// overflows, the mean comes from a re-sum scaled by 2^-26 (a window of at most
// 2^24 values then cannot overflow). Without an overflow the steps are those
// of the plain running mean, bit for bit.
struct HealingMean {
    RunningMean mean;
    std::size_t resum_left = 0;

    HealingMean() = default;
    explicit HealingMean(std::size_t period) : mean(period) {}

    std::optional<double> step(double x) {
        std::optional<double> v = mean.step(x);
        if (!is_finite(mean.sum)) resum_left = mean.period + 1;
        if (resum_left == 0) return v;
        --resum_left;
        mean.sum = running_mean_held_sum(mean, 1.0);
        if (!v) return v;
        const double n = static_cast<double>(mean.period);
        if (is_finite(mean.sum)) return mean.sum / n;
        return (running_mean_held_sum(mean, 0x1p-26) / n) * 0x1p26;
    }
    void reset() {
        mean.reset();
        resum_left = 0;
    }
};

struct TdMovingAverage {
    std::optional<std::array<double, 2>> last;
    HealingMean st1;
    HealingMean st2;

    static Result<TdMovingAverage> create(std::size_t period_st1, std::size_t period_st2) {
        if (Status e = check_periods(period_st1, period_st2)) return *e;
        if (period_st1 >= period_st2)
            return CoreError::invalid_period("TD moving average ST1 period must be strictly less than ST2");
        if (period_st1 > MAX_PERIOD || period_st2 > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return TdMovingAverage{std::nullopt, HealingMean(period_st1), HealingMean(period_st2)};
    }
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const double m = midpoint(c.high, c.low);
        const std::optional<double> a = st1.step(m);
        const std::optional<double> b = st2.step(m);
        if (!a || !b) return std::nullopt;
        last = std::array<double, 2>{*a, *b};
        return last;
    }
    // Blocks of valid rows. Where the medians of the block and every value
    // both windows hold are within BOUND (no sum can then overflow, so the
    // healing never starts), each mean by SMA's exact column road; the other
    // blocks row by row.
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
        const double *h = cols[0].data(), *l = cols[1].data();
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n * 2, out_len);
        bool clean = held_within(st1.mean) && held_within(st2.mean);
        // A bar of high and low passes the rules of one whose close is its low.
        return hlc_valid_runs(h, l, l, n, [&](std::size_t from, std::size_t count) {
            constexpr std::size_t B = 2048;
            double x[B], a[B], b[B];
            for (std::size_t i = from; i < from + count; i += B) {
                const std::size_t len = from + count - i < B ? from + count - i : B;
                const bool within = midpoints(h + i, l + i, len, x);
                if (clean && within && st1.resum_left == 0 && st2.resum_left == 0) {
                    sma_batch_exact(st1.mean, x, len, a, len);
                    sma_batch_exact(st2.mean, x, len, b, len);
                    for (std::size_t k = 0; k < len; ++k) {
                        // A mean of such values is never NaN: NaN is a row without one.
                        const bool both = (a[k] == a[k]) & (b[k] == b[k]);
                        out[2 * (i + k)] = both ? a[k] : NO_VALUE;
                        out[2 * (i + k) + 1] = both ? b[k] : NO_VALUE;
                        if (both) last = std::array<double, 2>{a[k], b[k]};
                    }
                    continue;
                }
                for (std::size_t k = i; k < i + len; ++k) put_answer(out + 2 * k, update(hl_bar(h[k], l[k])));
                clean = held_within(st1.mean) && held_within(st2.mean);
            }
        });
    }
    void reset() {
        last.reset();
        st1.reset();
        st2.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return st2.mean.period; }

private:
    // 2^24 values within it sum without overflow, in any order.
    static constexpr double BOUND = 0x1p990;
    static bool held_within(const RunningMean& m) {
        const std::size_t held = m.filled;
        for (std::size_t i = 0; i < held; ++i)
            if (!(std::fabs(m.ring[i]) <= BOUND)) return false;
        return true;
    }
    // x[k] = midpoint(h[k], l[k]), and whether every one is within BOUND.
    [[gnu::optimize("vect-cost-model=dynamic", "no-trapping-math")]] static bool midpoints(
        const double* __restrict h, const double* __restrict l, std::size_t m, double* __restrict x) {
        double out = 0.0;
        for (std::size_t k = 0; k < m; ++k) {
            const double a = h[k], b = l[k];
            const double near = (a + b) * 0.5, far = a * 0.5 + b * 0.5;
            const double v = (std::fabs(a) <= HALF_MAX) & (std::fabs(b) <= HALF_MAX) ? near : far;
            x[k] = v;
            out += std::fabs(v) <= BOUND ? 0.0 : 1.0;
        }
        return out == 0.0;
    }
};

}  // namespace brenzo::core
