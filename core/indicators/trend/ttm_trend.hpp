// TTM trend: +1 when the close is above the simple mean of the median price.
// A window of equal medians has that median as its mean, exactly.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TtmTrend {
    RunningMean mean;
    SeriesWatch medians;  // equal medians in a row

    static Result<TtmTrend> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return TtmTrend{RunningMean(period), SeriesWatch{}};
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        const double mid = midpoint(c.high, c.low);
        if (!is_finite(mid)) return std::nullopt;
        medians.value(mid, mean.period);
        auto m = mean.step(mid);
        if (!m) return std::nullopt;
        // The rounded mean of equal medians may miss them by a hair.
        const double level = medians.flat(mean.period) ? mid : *m;
        return c.close > level ? 1.0 : -1.0;
    }
    void reset() {
        mean.reset();
        medians.reset();
    }
    bool is_ready() const { return mean.ready(); }
    std::size_t warmup_period() const { return mean.period; }
    std::size_t period() const { return mean.period; }
};

}  // namespace brenzo::core
