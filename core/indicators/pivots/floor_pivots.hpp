// The frame of the floor-pivot classes: each bar's high, low and close give
// a fixed set of levels, and nothing else does (no parameter, no earlier bar).
// The only state is whether a bar has produced levels since construction or
// reset. The pivot several classes share is the bar's typical price, so a
// one-price bar has it, and every level built on it, at its price.
//
// A Levels rule has `static constexpr std::size_t width` and
// `static std::array<double, width> of(double high, double low, double close)`.
#pragma once
#include <array>
#include <cstddef>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

template <class Levels>
struct FloorPivots {
    bool ready = false;

    static Result<FloorPivots> create() { return FloorPivots{}; }

    std::array<double, Levels::width> update(const Candle& c) {
        ready = true;
        return Levels::of(c.high, c.low, c.close);
    }
    void reset() { ready = false; }
    bool is_ready() const { return ready; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
