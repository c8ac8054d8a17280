// Acceleration bands: simple averages of the high widened and the low
// narrowed by a factor of the bar's relative range, around an average close.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/indicators/bands/envelope.hpp"

namespace brenzo::core {

struct AccelerationLines {
    using Input = Candle;
    RunningMean upper;
    RunningMean middle;
    RunningMean lower;

    AccelerationLines() = default;
    explicit AccelerationLines(std::size_t period) : upper(period), middle(period), lower(period) {}

    std::optional<std::array<double, 3>> draw(const Candle& c, double factor) {
        const double s = c.high + c.low;
        const double w = s != 0.0 ? (c.high - c.low) / s : 0.0;
        const double up = std::fma(factor, w, 1.0);
        const double down = std::fma(-factor, w, 1.0);
        const std::optional<double> u = upper.step(c.high * up);
        const std::optional<double> m = middle.step(c.close);
        const std::optional<double> l = lower.step(c.low * down);
        if (!u || !m || !l) return std::nullopt;
        return std::array<double, 3>{*u, *m, *l};
    }
    void reset() {
        upper.reset();
        middle.reset();
        lower.reset();
    }
    bool is_ready() const { return middle.ready(); }
    std::size_t warmup_period() const { return middle.period; }
};

// create(period, factor)
using AccelerationBands = Envelope<AccelerationLines, 1>;

}  // namespace brenzo::core
