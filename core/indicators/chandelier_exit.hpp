// Chandelier exit: a long stop `multiplier` average true ranges below the
// highest high of the last `period` bars and a short stop the same distance
// above the lowest low. No side, no ratchet: each bar's pair depends on the
// window and the running average true range only.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/indicators/atr.hpp"
#include "core/indicators/trailing_stop.hpp"
#include "core/indicators/window_extremes.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct ChandelierExit {
    AtrState atr;  // its length is `period`
    WindowExtremes window;
    std::size_t period = 22;
    double multiplier = 3.0;

    static Result<ChandelierExit> create(std::size_t period, double multiplier) {
        if (Status e = check_atr_stop({multiplier}, period)) return *e;
        return ChandelierExit{AtrState(period), WindowExtremes(period), period, multiplier};
    }
    // (long_stop, short_stop). The window and the average fill on the same
    // bar, the period-th.
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const std::optional<double> a = atr.step(c.high, c.low, c.close);
        window.push(c.high, c.low);
        if (!a || !window.full()) return std::nullopt;
        const double d = *a * multiplier;
        return std::array<double, 2>{window.highest() - d, window.lowest() + d};
    }
    void reset() {
        atr.reset();
        window.reset();
    }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return period; }
    std::tuple<std::size_t, double> params() const { return {period, multiplier}; }
};

}  // namespace brenzo::core
