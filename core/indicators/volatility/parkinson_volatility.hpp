// Parkinson volatility: from the log range of each bar.
#pragma once
#include <cmath>

#include "core/indicators/volatility/range_estimator.hpp"

namespace brenzo::core {

// Feeds the squared log of high / low to the base's window, which keeps the running sum, the
// warm-up and the last answer; no state is added here.
struct ParkinsonVolatility : RangeWindow {
    static Result<ParkinsonVolatility> create(std::size_t period, std::size_t trading_periods) {
        Result<RangeWindow> r = RangeWindow::create(period, trading_periods);
        if (!r.ok()) return r.error();
        return ParkinsonVolatility{std::move(r).value()};
    }
    std::optional<double> step(double high, double low) {
        const double x = std::log(high / low);
        const std::optional<double> s = push(x * x);
        if (!s) return std::nullopt;
        // The sum comes only from a full window, so dividing by period is exact in count. Bars
        // with high == low give terms of 0 and an answer of 0.
        return answer((*s * 0.3606737602222412) / static_cast<double>(period));
    }
    std::optional<double> update(const Candle& c) { return step(c.high, c.low); }
};

}  // namespace brenzo::core
