// Mass index: the sum over sum_period bars of the ratio of the single to the
// double exponential average of the bar ranges. The sum is a plain running sum.
// On bars without range both averages fade towards 0 while their ratio goes
// on as the exact values give (its reciprocal grows by alpha a bar); once the
// single one is below FADE_FLOOR they are held lifted by a power of two (see
// FadeLift) and put back on the next bar with a range.
#pragma once
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/fade_lift.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct MassIndex {
    std::optional<double> last;
    Ring<double> window;  // the last sum_period ratios
    ExponentialAverage first;
    ExponentialAverage second;
    std::size_t sum_period = 1;
    std::size_t ema_period = 1;
    double sum = 0.0;
    FadeLift lift;  // of the two averages' values

    // sum_period has no upper bound: storage that cannot be had is a
    // std::bad_alloc for the caller.
    static Result<MassIndex> create(std::size_t ema_period, std::size_t sum_period) {
        if (Status e = check_periods(ema_period, sum_period)) return *e;
        if (Status e = check_window_limits(ema_period, sum_period)) return *e;
        MassIndex m;
        m.window = Ring<double>(sum_period);
        m.first = ExponentialAverage(ema_period);
        m.second = ExponentialAverage(ema_period);
        m.sum_period = sum_period;
        m.ema_period = ema_period;
        return m;
    }
    std::optional<double> step(double high, double low) {
        const double r = high - low;
        if (!is_finite(r)) return std::nullopt;
        if (lift.lifted() && r != 0.0) [[unlikely]]
            lift.drop(first.value, second.value);
        if (!first.step(r)) return std::nullopt;
        const double a = first.value;
        if (!is_finite(a)) return std::nullopt;
        if (!second.step(a)) return std::nullopt;
        const double b = second.value;
        const double ratio = b == 0.0 ? 1.0 : a / b;
        if (a < FADE_FLOOR && r == 0.0 && a > 0.0) [[unlikely]]
            lift.lift(first.value, second.value);
        // A full window takes the ratio in one step of the ring.
        if (window.full()) [[likely]] {
            sum = sum - window.replace_front(ratio);
        } else {
            window.push_back(ratio);
        }
        sum = sum + ratio;
        if (!window.full()) return std::nullopt;
        last = sum;
        return sum;
    }
    std::optional<double> update(const Candle& c) { return step(c.high, c.low); }
    void reset() {
        last.reset();
        window.clear();
        first.reset();
        second.reset();
        sum = 0.0;
        lift.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return sum_period + 2 * ema_period - 2; }
    std::tuple<std::size_t, std::size_t> periods() const { return {ema_period, sum_period}; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
