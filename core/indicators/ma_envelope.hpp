// Fixed-percentage bands around a simple average of a value series.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/indicators/sma.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct MaEnvelope {
    RunningMean mean;
    double percent = 0.025;

    static Result<MaEnvelope> create(std::size_t period, double percent);
    std::optional<std::array<double, 3>> update(double x);
    void reset() { mean.reset(); }
    bool is_ready() const { return mean.ready(); }
    std::size_t warmup_period() const { return mean.period; }
};

}  // namespace brenzo::core
