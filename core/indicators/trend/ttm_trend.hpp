// TTM trend: +1 when the close is above the simple mean of the median price.
// A window of equal medians has that median as its mean, exactly, and a close
// equal to the mean as decimals (within the rounding of the window's sum) is
// not above it.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/decimal_ties.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TtmTrend {
    LevelMean mean;
    double tie = 0.0;  // mean_tie of the window

    static Result<TtmTrend> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return TtmTrend{LevelMean(period), mean_tie(period, RESEED_LAPS)};
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        const auto level = mean.step(midpoint(c.high, c.low));
        if (!level) return std::nullopt;
        // The bound is at least 0: only a close plainly above asks for it.
        return c.close > *level && exceeds(c.close, *level, tie) ? 1.0 : -1.0;
    }
    void reset() { mean.reset(); }
    bool is_ready() const { return mean.ready(); }
    std::size_t warmup_period() const { return mean.period(); }
    std::size_t period() const { return mean.period(); }
};

}  // namespace brenzo::core
