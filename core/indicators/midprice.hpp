// MIDPRICE: the midpoint of the highest high and the lowest low of the last
// `period` candles.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/window_extremes.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct Midprice {
    Ring<double> highs;  // only high and low of a candle enter the answer
    Ring<double> lows;

    static Result<Midprice> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Midprice{Ring<double>(period), Ring<double>(period)};
    }
    std::optional<double> update(const Candle& c) {
        if (highs.full()) {
            highs.pop_front();
            lows.pop_front();
        }
        highs.push_back(c.high);
        lows.push_back(c.low);
        if (!highs.full()) return std::nullopt;
        return midpoint(window_max(highs), window_min(lows));
    }
    void reset() {
        highs.clear();
        lows.clear();
    }
    bool is_ready() const { return highs.full(); }
    std::size_t warmup_period() const { return highs.capacity(); }
    std::size_t period() const { return highs.capacity(); }
};

}  // namespace brenzo::core
