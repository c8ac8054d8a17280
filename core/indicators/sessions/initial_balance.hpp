// InitialBalance: the high and low of the first `period` candles, locked
// afterwards.
#pragma once
#include <array>
#include <cstddef>

#include "core/indicators/sessions/locked_range.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct InitialBalance : LockedRange {
    static Result<InitialBalance> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return InitialBalance{{.period_ = period}};
    }
    // (range high, range low) on every candle.
    std::array<double, 2> update(const Candle& c) {
        take(c.high, c.low);
        return {high, low};
    }
};

}  // namespace brenzo::core
