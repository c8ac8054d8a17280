// Acceleration bands: simple averages of the high widened and the low
// narrowed by a factor of the bar's relative range, around an average close.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/indicators/sma.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct AccelerationBands {
    RunningMean upper;
    RunningMean middle;
    RunningMean lower;
    double factor = 4.0;

    static Result<AccelerationBands> create(std::size_t period, double factor);
    std::optional<std::array<double, 3>> update(const Candle& c);
    void reset() {
        upper.reset();
        middle.reset();
        lower.reset();
    }
    bool is_ready() const { return middle.ready(); }
    std::size_t warmup_period() const { return middle.period; }
};

}  // namespace brenzo::core
