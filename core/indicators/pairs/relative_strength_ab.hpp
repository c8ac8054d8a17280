// The price ratio a / b of two assets with its simple moving average over
// `ma_period` ratios and its RSI over `rsi_period`; answers (ratio, ratio_ma,
// ratio_rsi) once both have a value.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/indicators/oscillators/rsi.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct RelativeStrengthAB {
    RsiState rsi;
    RunningMean mean;

    static Result<RelativeStrengthAB> create(std::size_t ma_period, std::size_t rsi_period) {
        if (Status e = check_period(ma_period)) return *e;
        Result<RsiState> r = rsi_new(rsi_period);
        if (!r) return r.error();
        return RelativeStrengthAB{std::move(r).value(), RunningMean(ma_period)};
    }
    std::optional<std::array<double, 3>> update(double a, double b) {
        if (!is_finite(a) || !is_finite(b) || b == 0.0) return std::nullopt;
        // An overflowing ratio is ignored by both steps.
        const double ratio = a / b;
        // The RSI's call first, so the ratio is not held past it in the
        // mean's step; the mean's own test of the ratio, made here, keeps its
        // cold road a call apart.
        const std::optional<double> strength = rsi_step(rsi, ratio);
        const std::optional<double> ma = below_burst(ratio) ? mean.step(ratio) : burst_step(ratio);
        if (!ma || !strength) return std::nullopt;
        return std::array<double, 3>{ratio, *ma, *strength};
    }
    [[gnu::cold, gnu::noinline]] std::optional<double> burst_step(double ratio) { return mean.step(ratio); }
    void reset() {
        rsi.reset();
        mean.reset();
    }
    bool is_ready() const { return mean.ready() && rsi.value.has_value(); }
    std::size_t warmup_period() const { return mean.period > rsi.period + 1 ? mean.period : rsi.period + 1; }
    std::size_t ma_period() const { return mean.period; }
    std::size_t rsi_period() const { return rsi.period; }
};

}  // namespace brenzo::core
