// InitialBalance: the high and low of the first `period` candles, locked
// afterwards.
#pragma once
#include <array>
#include <cstddef>

#include "core/indicators/locked_range.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct InitialBalance {
    LockedRange range;

    static Result<InitialBalance> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return InitialBalance{LockedRange{.period = period}};
    }
    // (range high, range low) on every candle.
    std::array<double, 2> update(const Candle& c) {
        range.step(c.high, c.low);
        return {range.high, range.low};
    }
    void reset() { range.reset(); }
    bool is_ready() const { return range.count > 0; }
    bool is_locked() const { return range.locked; }
    std::size_t warmup_period() const { return 1; }
    std::size_t period() const { return range.period; }
};

}  // namespace brenzo::core
