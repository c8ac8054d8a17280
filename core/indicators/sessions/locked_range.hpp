// The range of the first `period` candles after construction or reset,
// locked once they have been seen: the state and readiness OpeningRange and
// InitialBalance share.
#pragma once
#include <cstddef>
#include <limits>

#include "core/ohlcv.hpp"

namespace brenzo::core {

struct LockedRange {
    std::size_t period_ = 1;
    std::size_t count = 0;
    double high = -std::numeric_limits<double>::infinity();
    double low = std::numeric_limits<double>::infinity();
    bool locked = false;

    // Takes a candle's high and low into the range until it is locked; the
    // candle that brings the count to `period` is part of it.
    void take(double h, double l) {
        if (locked) return;
        if (high < h) high = h;
        if (low > l) low = l;
        ++count;
        if (count >= period_) locked = true;
    }
    void reset() { *this = LockedRange{.period_ = period_}; }
    bool is_ready() const { return count > 0; }
    bool is_locked() const { return locked; }
    std::size_t warmup_period() const { return 1; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core
