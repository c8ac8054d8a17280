// Bands a multiple of the average true range around the bar's close
// (AtrBands) or around a simple average of the close (StarcBands).
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/indicators/atr.hpp"
#include "core/indicators/sma.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct AtrBands {
    AtrState atr;
    double multiplier = 3.0;

    static Result<AtrBands> create(std::size_t period, double multiplier);
    std::optional<std::array<double, 3>> update(const Candle& c);
    void reset() { atr.reset(); }
    bool is_ready() const { return atr.seeded; }
    std::size_t warmup_period() const { return atr.period; }
};

}  // namespace brenzo::core
