// DeMark pivots for the next bar from the bar just completed: pp = X / 4,
// r1 = X / 2 - low, s1 = X / 2 - high.
#pragma once
#include <array>
#include <cstddef>

#include "core/indicators/sequential/demark_x.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct DemarkPivots {
    bool seen = false;

    static Result<DemarkPivots> create() { return DemarkPivots{}; }
    std::array<double, 3> update(const Candle& c) {
        const double x = demark_x(c);
        const double half = x * 0.5;
        seen = true;
        return {x * 0.25, half - c.low, half - c.high};
    }
    void reset() { seen = false; }
    bool is_ready() const { return seen; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
