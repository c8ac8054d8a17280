// OpeningRange: the high and low of the first `period` candles, locked
// afterwards, and the distance of each close from the middle of that range.
#pragma once
#include <array>
#include <cstddef>

#include "core/indicators/sessions/locked_range.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct OpeningRange : LockedRange {
    static Result<OpeningRange> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return OpeningRange{{.period_ = period}};
    }
    // (range high, range low, close - midpoint of the range) on every candle.
    std::array<double, 3> update(const Candle& c) {
        take(c.high, c.low);
        return {high, low, c.close - midpoint(low, high)};
    }
};

}  // namespace brenzo::core
