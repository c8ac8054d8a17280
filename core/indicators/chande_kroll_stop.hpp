// Chande-Kroll stop, in two stages: first stops `atr_multiplier` average true
// ranges inside the highest high and the lowest low of the last `atr_period`
// bars, then over the last `stop_period` first stops the lowest first low
// stop (for long positions) and the highest first high stop (for short ones).
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/indicators/atr.hpp"
#include "core/indicators/trailing_stop.hpp"
#include "core/indicators/window_extremes.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct ChandeKrollStop {
    AtrState atr;           // its length is `atr_period`
    WindowExtremes window;  // highs and lows of the last atr_period bars
    Ring<double> high_stops;
    Ring<double> low_stops;
    std::size_t atr_period = 10;
    double atr_multiplier = 1.0;
    std::size_t stop_period = 9;

    static Result<ChandeKrollStop> create(std::size_t atr_period, double atr_multiplier, std::size_t stop_period) {
        // The factor, then the second-stage window, then the first.
        if (Status e = check_multiplier(atr_multiplier)) return *e;
        if (Status e = check_period(stop_period)) return *e;
        if (Status e = check_period(atr_period)) return *e;
        return ChandeKrollStop{AtrState(atr_period), WindowExtremes(atr_period), Ring<double>(stop_period),
                               Ring<double>(stop_period), atr_period, atr_multiplier, stop_period};
    }
    // (stop_long, stop_short).
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const std::optional<double> a = atr.step(c.high, c.low, c.close);
        window.push(c.high, c.low);
        if (!a || !window.full()) return std::nullopt;
        const double d = *a * atr_multiplier;
        if (high_stops.full()) {
            high_stops.pop_front();
            low_stops.pop_front();
        }
        high_stops.push_back(window.highest() - d);
        low_stops.push_back(window.lowest() + d);
        if (!high_stops.full()) return std::nullopt;
        // A full scan: a NaN first stop (from a NaN average) is passed over.
        return std::array<double, 2>{window_min(low_stops), window_max(high_stops)};
    }
    void reset() {
        atr.reset();
        window.reset();
        high_stops.clear();
        low_stops.clear();
    }
    bool is_ready() const { return high_stops.full(); }
    std::size_t warmup_period() const { return atr_period + stop_period - 1; }
    std::tuple<std::size_t, double, std::size_t> params() const { return {atr_period, atr_multiplier, stop_period}; }
};

}  // namespace brenzo::core
