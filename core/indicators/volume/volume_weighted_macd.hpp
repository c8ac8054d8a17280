// MACD on volume-weighted averages of the close: fast minus slow VWMA, an
// exponential signal line of that and the histogram between them. A MACD that
// is not finite (overflowing sums) is skipped by the signal line.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/moving_averages/vwma.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct VolumeWeightedMacd {
    VwmaState fast_average;
    VwmaState slow_average;
    std::optional<std::array<double, 3>> last;
    ExponentialAverage signal_line;

    static Result<VolumeWeightedMacd> create(std::size_t fast, std::size_t slow, std::size_t signal) {
        if (Status e = check_periods(fast, slow, signal)) return *e;
        if (fast >= slow) return CoreError::invalid_period("fast period must be strictly less than slow period");
        if (Status e = check_period(slow)) return *e;
        if (Status e = check_period(signal)) return *e;
        return VolumeWeightedMacd{VwmaState(fast), VwmaState(slow), std::nullopt, ExponentialAverage(signal)};
    }
    std::optional<std::array<double, 3>> step(double close, double volume) {
        const std::optional<double> f = vwma_step(fast_average, close, volume);
        const std::optional<double> s = vwma_step(slow_average, close, volume);
        if (!f || !s) return std::nullopt;
        const double macd = *f - *s;
        if (!is_finite(macd)) return std::nullopt;
        const std::optional<double> sig = signal_line.step(macd);
        if (!sig) return std::nullopt;
        last = std::array<double, 3>{macd, *sig, macd - *sig};
        return last;
    }
    std::optional<std::array<double, 3>> update(const Candle& c) { return step(c.close, c.volume); }
    void reset() {
        fast_average.reset();
        slow_average.reset();
        last.reset();
        signal_line.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return slow_average.period + signal_line.period - 1; }
    std::tuple<std::size_t, std::size_t, std::size_t> periods() const {
        return {fast_average.period, slow_average.period, signal_line.period};
    }
};

}  // namespace brenzo::core
