// Garman-Klass volatility: from the log range and the log body of each bar.
#pragma once
#include <cmath>

#include "core/indicators/volatility/range_estimator.hpp"

namespace brenzo::core {

struct GarmanKlassVolatility : RangeWindow {
    static Result<GarmanKlassVolatility> create(std::size_t period, std::size_t trading_periods) {
        Result<RangeWindow> r = RangeWindow::create(period, trading_periods);
        if (!r.ok()) return r.error();
        return GarmanKlassVolatility{std::move(r).value()};
    }
    std::optional<double> step(double open, double high, double low, double close) {
        const double a = std::log(high / low);
        const double b = std::log(close / open);
        // With open and close inside the bar's range, b is no larger than a in size, so the
        // negative body term cannot outweigh the range term. For a 0.02 and b 0.01 this is about
        // 0.0002 - 0.0000386 = 0.0001614.
        const double t = (-0.3862943611198906 * b) * b + (0.5 * a) * a;
        const std::optional<double> s = push(t);
        if (!s) return std::nullopt;
        return answer(*s / static_cast<double>(period));
    }
    std::optional<double> update(const Candle& c) { return step(c.open, c.high, c.low, c.close); }
};

}  // namespace brenzo::core
