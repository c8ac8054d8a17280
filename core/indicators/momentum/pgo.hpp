// Pretty good oscillator: the close's distance from the simple mean of the
// closes in units of an exponential average of the true range. A window of
// equal closes has them as its mean, so the distance is exactly zero.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Pgo {
    std::optional<double> prev_close;
    std::uint64_t has_value = 0;
    double value = 0.0;
    ExponentialAverage range_average;
    LevelMean mean;
    std::size_t period_;

    static Result<Pgo> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Pgo{std::nullopt, 0, 0.0, ExponentialAverage(period), LevelMean(period), period};
    }
    std::optional<double> update(const Candle& c) {
        const std::optional<double> m = mean.step(c.close);
        const double r = true_range(c.high, c.low, prev_close);
        prev_close = c.close;
        if (!is_finite(r)) return std::nullopt;
        const std::optional<double> a = range_average.step(r);
        if (!a || !m) return std::nullopt;
        if (*a > 0.0) {
            value = (c.close - *m) / *a;
            has_value = 1;
            return value;
        }
        if (has_value) return value;
        return std::nullopt;
    }
    void reset() {
        prev_close.reset();
        has_value = 0;
        range_average.reset();
        mean.reset();
    }
    bool is_ready() const { return has_value != 0; }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core
