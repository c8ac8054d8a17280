// Hurst channel: the simple average of the close with a half-width of a
// multiple of the window's high-low range.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct HurstChannel {
    Ring<double> highs;
    Ring<double> lows;
    RunningMean mean;
    double multiplier = 0.5;

    static Result<HurstChannel> create(std::size_t period, double multiplier);
    std::optional<std::array<double, 3>> update(const Candle& c);
    void reset() {
        highs.clear();
        lows.clear();
        mean.reset();
    }
    bool is_ready() const { return mean.ready(); }
    std::size_t warmup_period() const { return mean.period; }
};

std::optional<std::array<double, 3>> hurst_channel_step(HurstChannel& s, const Candle& c);

}  // namespace brenzo::core
