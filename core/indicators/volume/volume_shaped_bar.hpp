// A bar reshaped by its volume (Equivolume, CandleVolume): a first output of
// the bar's prices and its width, the volume over the simple mean of the last
// `period` volumes (0.0 when that mean is not positive).
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Shape::first(candle) answers the first output.
template <class Shape>
struct VolumeShapedBar {
    std::optional<std::array<double, 2>> last;
    RunningMean volume_mean;

    static Result<VolumeShapedBar> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return VolumeShapedBar{std::nullopt, RunningMean(period)};
    }
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const std::optional<double> mean = volume_mean.step(c.volume);
        if (!mean) return std::nullopt;
        const double width = *mean > 0.0 ? c.volume / *mean : 0.0;
        last = std::array<double, 2>{Shape::first(c), width};
        return last;
    }
    void reset() {
        last.reset();
        volume_mean.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return volume_mean.period; }
};

}  // namespace brenzo::core
