// Chaikin volatility: the percentage change over roc_period bars of the
// exponential average of the bar ranges. Bars without range shrink the
// average by 1 - alpha each; once the window holds only such steps the exact
// change is (1 - alpha)^roc_period - 1 on every bar, and once the averages
// it compares are below FADE_FLOOR such a bar answers the value it had.
#pragma once
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ChaikinVolatility {
    Ring<double> window;  // the last roc_period + 1 averages
    std::size_t roc_period = 1;
    std::size_t ema_period = 1;
    ExponentialAverage avg;
    std::optional<double> last;
    std::size_t still = 0;  // bars without range in a row the average took, at most roc_period + 1

    static Result<ChaikinVolatility> create(std::size_t ema_period, std::size_t roc_period) {
        if (Status e = check_period(ema_period)) return *e;
        if (Status e = check_period(roc_period)) return *e;
        ChaikinVolatility c;
        c.window = Ring<double>(roc_period + 1);
        c.roc_period = roc_period;
        c.ema_period = ema_period;
        c.avg = ExponentialAverage(ema_period);
        return c;
    }
    std::optional<double> step(double high, double low) {
        const double r = high - low;
        if (!is_finite(r)) return std::nullopt;
        still = r == 0.0 ? (still <= roc_period ? still + 1 : still) : 0;
        if (!avg.step(r)) return std::nullopt;
        const double a = avg.value;
        if (!is_finite(a)) return std::nullopt;
        if (window.full()) window.pop_front();
        window.push_back(a);
        if (!window.full()) return std::nullopt;
        const double oldest = window.front();
        if (oldest < FADE_FLOOR && still > roc_period && ema_period > 1 && last) [[unlikely]]
            return last;
        last = oldest == 0.0 ? 0.0 : ((a - oldest) / oldest) * 100.0;
        return last;
    }
    std::optional<double> update(const Candle& c) { return step(c.high, c.low); }
    void reset() {
        window.clear();
        avg.reset();
        last.reset();
        still = 0;
    }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return ema_period + roc_period; }
    std::tuple<std::size_t, std::size_t> periods() const { return {ema_period, roc_period}; }
};

}  // namespace brenzo::core
