// Rogers-Satchell volatility: drift-free, from the bar's extremes against its
// open and close.
#pragma once
#include <cmath>

#include "core/indicators/volatility/range_estimator.hpp"

namespace brenzo::core {

// Turns each bar into one term for the base's window and scales the mean through answer(), which
// also stores it as the last value.
struct RogersSatchellVolatility : RangeWindow {
    static Result<RogersSatchellVolatility> create(std::size_t period, std::size_t trading_periods) {
        Result<RangeWindow> r = RangeWindow::create(period, trading_periods);
        if (!r.ok()) return r.error();
        return RogersSatchellVolatility{std::move(r).value()};
    }
    std::optional<double> step(double open, double high, double low, double close) {
        // A bar that opens at its low and closes at its high adds 0: with open = low = 10 and high
        // = close = 12, ln(12/12) and ln(10/10) cancel both products.
        const std::optional<double> s = push(rogers_satchell_term(open, high, low, close));
        if (!s) return std::nullopt;
        return answer(*s / static_cast<double>(period));
    }
    std::optional<double> update(const Candle& c) { return step(c.open, c.high, c.low, c.close); }
};

}  // namespace brenzo::core
