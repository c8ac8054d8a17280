// Chaikin volatility: the percentage change over roc_period bars of the
// exponential average of the bar ranges.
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
        if (!avg.step(r)) return std::nullopt;
        const double a = avg.value;
        if (!is_finite(a)) return std::nullopt;
        if (window.full()) window.pop_front();
        window.push_back(a);
        if (!window.full()) return std::nullopt;
        const double oldest = window.front();
        if (oldest == 0.0) return 0.0;
        return ((a - oldest) / oldest) * 100.0;
    }
    std::optional<double> update(const Candle& c) { return step(c.high, c.low); }
    void reset() {
        window.clear();
        avg.reset();
    }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return ema_period + roc_period; }
    std::tuple<std::size_t, std::size_t> periods() const { return {ema_period, roc_period}; }
};

}  // namespace brenzo::core
