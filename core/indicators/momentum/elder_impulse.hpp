// Elder impulse: +1 when both an exponential average of the input and the
// MACD histogram rise, -1 when both fall, 0 otherwise.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/momentum/macd.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ElderImpulse {
    MacdState macd;
    std::optional<double> prev_average;
    std::optional<double> prev_histogram;
    std::optional<double> last;
    ExponentialAverage average;
    std::size_t ema_period;

    static Result<ElderImpulse> create(std::size_t ema_period, std::size_t fast, std::size_t slow,
                                       std::size_t signal) {
        if (Status e = check_period(ema_period)) return *e;
        Result<MacdState> m = MacdState::create(fast, slow, signal);
        if (!m) return m.error();
        return ElderImpulse{std::move(m).value(), std::nullopt, std::nullopt, std::nullopt,
                            ExponentialAverage(ema_period), ema_period};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        const std::optional<double> e = average.step(x);
        const std::optional<MacdTriple> t = macd_step_finite(macd, x);
        if (!t || !e) return std::nullopt;
        const double h = (*t)[2];
        const std::optional<double> pe = prev_average, ph = prev_histogram;
        prev_average = *e;
        prev_histogram = h;
        if (!pe) return std::nullopt;
        double impulse = 0.0;
        if (*e > *pe && h > *ph) impulse = 1.0;
        else if (*e < *pe && h < *ph) impulse = -1.0;
        last = impulse;
        return impulse;
    }
    void reset() {
        macd.reset();
        prev_average.reset();
        prev_histogram.reset();
        last.reset();
        average.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const {
        const std::size_t m = macd.warmup_period();
        return (ema_period > m ? ema_period : m) + 1;
    }
};

}  // namespace brenzo::core
