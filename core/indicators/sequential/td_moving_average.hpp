// TD moving average pair: simple means of the median price (high + low) / 2
// over a short (ST1) and a long (ST2) window.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/running_mean.hpp"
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
    void reset() {
        last.reset();
        st1.reset();
        st2.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return st2.mean.period; }
};

}  // namespace brenzo::core
