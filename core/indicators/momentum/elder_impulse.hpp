// Elder impulse: +1 when both an exponential average of the input and the
// MACD histogram rise, -1 when both fall, 0 otherwise. While the input holds
// still both settle on it: a change within their rounding then keeps the
// sign it had, as the exact averages' changes do.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/settled_level.hpp"
#include "core/indicators/momentum/macd.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ElderImpulse {
    MacdState macd;
    double prev_average = 0.0;  // the last average and histogram, once has_prev
    double prev_histogram = 0.0;
    bool has_prev = false;
    bool ready = false;
    ExponentialAverage average;
    std::size_t ema_period;
    double previous_input = NO_VALUE;
    int average_sign = 0;    // of the last change of the average
    int histogram_sign = 0;  // of the histogram's
    // Relative rounding bounds of the average's and the histogram's changes.
    double average_tolerance = 0.0;
    double histogram_tolerance = 0.0;

    static Result<ElderImpulse> create(std::size_t ema_period, std::size_t fast, std::size_t slow,
                                       std::size_t signal) {
        if (Status e = check_period(ema_period)) return *e;
        Result<MacdState> m = MacdState::create(fast, slow, signal);
        if (!m) return m.error();
        // The histogram is made of the three averages of the MACD.
        return ElderImpulse{std::move(m).value(),
                            0.0,
                            0.0,
                            false,
                            false,
                            ExponentialAverage(ema_period),
                            ema_period,
                            NO_VALUE,
                            0,
                            0,
                            settle_tolerance(ema_period),
                            settle_tolerance(fast + slow + signal)};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        const bool halt = x == previous_input;
        previous_input = x;
        const std::optional<double> e = average.step(x);
        const std::optional<MacdTriple> t = macd_step_finite(macd, x);
        if (!t || !e) return std::nullopt;
        const double h = (*t)[2];
        const double pe = prev_average, ph = prev_histogram;
        prev_average = *e;
        prev_histogram = h;
        if (!has_prev) [[unlikely]] {
            has_prev = true;
            return std::nullopt;
        }
        const double scale = std::fabs(x);
        average_sign = settled_sign(*e - pe, halt, average_tolerance * scale, average_sign);
        histogram_sign = settled_sign(h - ph, halt, histogram_tolerance * scale, histogram_sign);
        double impulse = 0.0;
        if (average_sign > 0 && histogram_sign > 0) impulse = 1.0;
        else if (average_sign < 0 && histogram_sign < 0) impulse = -1.0;
        ready = true;
        return impulse;
    }
    void reset() {
        macd.reset();
        has_prev = false;
        ready = false;
        average.reset();
        previous_input = NO_VALUE;
        average_sign = histogram_sign = 0;
    }
    bool is_ready() const { return ready; }
    std::size_t warmup_period() const {
        const std::size_t m = macd.warmup_period();
        return (ema_period > m ? ema_period : m) + 1;
    }
};

}  // namespace brenzo::core
