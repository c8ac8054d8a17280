// TD range projection: the projected high and low of the next bar,
// X / 2 - low and X / 2 - high of the bar just completed.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/indicators/sequential/demark_x.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TdRangeProjection {
    std::optional<std::array<double, 2>> last;

    static Result<TdRangeProjection> create() { return TdRangeProjection{}; }
    std::array<double, 2> update(const Candle& c) {
        const double half = demark_x(c) * 0.5;
        last = std::array<double, 2>{half - c.low, half - c.high};
        return *last;
    }
    void reset() { last.reset(); }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
