// Balance of power: the candle body over its range (0.0 without range).
#pragma once
#include <array>
#include <cstddef>
#include <span>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct BalanceOfPower {
    bool seen = false;

    static Result<BalanceOfPower> create() { return BalanceOfPower{}; }
    double update(const Candle& c) {
        seen = true;
        const double range = c.high - c.low;
        return range == 0.0 ? 0.0 : (c.close - c.open) / range;
    }
    void reset() { seen = false; }
    bool is_ready() const { return seen; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
