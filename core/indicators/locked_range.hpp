// The range of the first `period` candles after construction or reset,
// locked once they have been seen (OpeningRange, InitialBalance).
#pragma once
#include <cstddef>
#include <limits>

#include "core/ohlcv.hpp"

namespace brenzo::core {

struct LockedRange {
    std::size_t period = 1;
    std::size_t count = 0;
    double high = -std::numeric_limits<double>::infinity();
    double low = std::numeric_limits<double>::infinity();
    bool locked = false;

    // Takes a candle's high and low into the range until it is locked; the
    // candle that brings the count to `period` is part of it.
    void step(double h, double l) {
        if (locked) return;
        if (high < h) high = h;
        if (low > l) low = l;
        ++count;
        if (count >= period) locked = true;
    }
    void reset() { *this = LockedRange{.period = period}; }
};

}  // namespace brenzo::core
