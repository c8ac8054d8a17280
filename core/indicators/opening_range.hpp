// OpeningRange: the high and low of the first `period` candles, locked
// afterwards, and the distance of each close from the middle of that range.
#pragma once
#include <array>
#include <cstddef>

#include "core/indicators/locked_range.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct OpeningRange {
    LockedRange range;

    static Result<OpeningRange> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return OpeningRange{LockedRange{.period = period}};
    }
    // (range high, range low, close - midpoint of the range) on every candle.
    std::array<double, 3> update(const Candle& c) {
        range.step(c.high, c.low);
        return {range.high, range.low, c.close - midpoint(range.low, range.high)};
    }
    void reset() { range.reset(); }
    bool is_ready() const { return range.count > 0; }
    bool is_locked() const { return range.locked; }
    std::size_t warmup_period() const { return 1; }
    std::size_t period() const { return range.period; }
};

}  // namespace brenzo::core
