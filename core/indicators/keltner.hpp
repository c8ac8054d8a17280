// Keltner channels: an exponential average of the close with lines a multiple
// of the average true range above and below it.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/indicators/atr.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Keltner {
    ExponentialAverage middle;
    AtrState atr;
    double multiplier = 2.0;

    static Result<Keltner> create(std::size_t ema_period, std::size_t atr_period, double multiplier);
    std::optional<std::array<double, 3>> update(const Candle& c);
    void reset() {
        middle.reset();
        atr.reset();
    }
    bool is_ready() const { return middle.seeded && atr.seeded; }
    std::size_t warmup_period() const { return middle.period > atr.period ? middle.period : atr.period; }
};

}  // namespace brenzo::core
