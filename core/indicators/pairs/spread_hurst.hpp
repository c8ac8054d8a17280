// Hurst exponent of the spread a - b over the last `period` spreads: half the
// least-squares slope of ln(mean squared k-bar change) on ln k for k = 1 ..
// period / 4 (lags whose mean square is 0 left out), limited to [0, 1]; 0.5
// when fewer than two lags remain.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>

#include "core/indicators/pairs/spread_window.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct SpreadHurst {
    SpreadWindow w;
    std::size_t largest_lag = 2;
    std::unique_ptr<double[]> log_lag;  // ln k for k = 1 .. largest_lag
    std::unique_ptr<double[]> xs;       // scratch: ln k of the recorded lags
    std::unique_ptr<double[]> ys;       // scratch: their ln mean squares

    static Result<SpreadHurst> create(std::size_t period);
    std::optional<double> update(double a, double b) {
        if (!w.push(a, b) || !w.full()) return std::nullopt;
        return exponent();
    }
    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period(); }
    std::size_t period() const { return w.period(); }

private:
    double exponent();
};

}  // namespace brenzo::core
