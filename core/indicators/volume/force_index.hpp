// Force index: the close-to-close change times the volume, smoothed by an
// exponential average of `period` bars. A raw force that is not finite is a
// skipped bar (its close still becomes the previous close).
#pragma once
#include <cstddef>
#include <optional>
#include <utility>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ForceIndex {
    std::optional<double> prev_close;
    ExponentialAverage force_average;

    static Result<ForceIndex> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return ForceIndex{std::nullopt, ExponentialAverage(period)};
    }
    std::optional<double> step(double close, double volume) {
        const std::optional<double> prev = std::exchange(prev_close, close);
        if (!prev) return std::nullopt;
        const double raw = (close - *prev) * volume;
        if (!is_finite(raw)) return std::nullopt;
        return force_average.step(raw);
    }
    std::optional<double> update(const Candle& c) { return step(c.close, c.volume); }
    void reset() {
        prev_close.reset();
        force_average.reset();
    }
    bool is_ready() const { return force_average.seeded; }
    std::size_t warmup_period() const { return force_average.period + 1; }
    std::size_t period() const { return force_average.period; }
};

}  // namespace brenzo::core
