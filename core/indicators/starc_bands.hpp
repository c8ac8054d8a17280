// StarcBands: ATR bands around a simple mean.
#pragma once
#include "core/indicators/atr_bands.hpp"

namespace brenzo::core {

struct StarcBands {
    AtrState atr;
    RunningMean mean;
    double multiplier = 2.0;

    static Result<StarcBands> create(std::size_t sma_period, std::size_t atr_period, double multiplier);
    std::optional<std::array<double, 3>> update(const Candle& c);
    void reset() {
        atr.reset();
        mean.reset();
    }
    bool is_ready() const { return mean.ready() && atr.seeded; }
    std::size_t warmup_period() const { return mean.period > atr.period ? mean.period : atr.period; }
};

}  // namespace brenzo::core
