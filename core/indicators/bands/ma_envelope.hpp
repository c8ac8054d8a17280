// Fixed-percentage bands around a simple average of a value series.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/indicators/bands/envelope.hpp"

namespace brenzo::core {

struct PercentAroundAverage {
    using Input = double;
    RunningMean mean;

    PercentAroundAverage() = default;
    explicit PercentAroundAverage(std::size_t period) : mean(period) {}

    std::optional<std::array<double, 3>> draw(double x, double percent) {
        const std::optional<double> m = mean.step(x);
        if (!m) return std::nullopt;
        const double up = percent + 1.0;
        const double down = 1.0 - percent;
        return std::array<double, 3>{up * *m, *m, down * *m};
    }
    void reset() { mean.reset(); }
    bool is_ready() const { return mean.ready(); }
    std::size_t warmup_period() const { return mean.period; }
};

// create(period, percent)
using MaEnvelope = Envelope<PercentAroundAverage, 1>;

}  // namespace brenzo::core
