// Bands a multiple of the average true range around the bar's close.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/indicators/bands/envelope.hpp"

namespace brenzo::core {

struct AtrAroundClose {
    using Input = Candle;
    AtrState atr;

    AtrAroundClose() = default;
    explicit AtrAroundClose(std::size_t period) : atr(period) {}

    std::optional<std::array<double, 3>> draw(const Candle& c, double multiplier) {
        return atr_lines(c.close, atr_step(atr, c.high, c.low, c.close), multiplier);
    }
    void reset() { atr.reset(); }
    bool is_ready() const { return atr.seeded; }
    std::size_t warmup_period() const { return atr.period; }
};

// create(period, multiplier)
using AtrBands = Envelope<AtrAroundClose, 1>;

}  // namespace brenzo::core
