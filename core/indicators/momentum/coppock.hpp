// Coppock curve: a weighted moving average of the sum of a long and a short
// percent rate of change.
#pragma once
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/momentum/roc.hpp"
#include "core/indicators/moving_averages/wma.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Coppock {
    RocState long_rate, short_rate;
    std::optional<double> last;
    WmaState smoother;
    std::size_t roc_long, roc_short, wma_period;

    static Result<Coppock> create(std::size_t roc_long, std::size_t roc_short, std::size_t wma_period) {
        if (Status e = check_periods(roc_long, roc_short, wma_period)) return *e;
        if (roc_long > MAX_PERIOD || roc_short > MAX_PERIOD || wma_period > MAX_PERIOD)
            return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return Coppock{RocState(roc_long), RocState(roc_short), std::nullopt, WmaState(wma_period),
                       roc_long,           roc_short,           wma_period};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        const std::optional<double> l = roc_percent_step(long_rate, x);
        const std::optional<double> s = roc_percent_step(short_rate, x);
        if (!l || !s) return std::nullopt;
        const std::optional<double> w = wma_step(smoother, *l + *s);
        if (!w) return std::nullopt;
        last = *w;
        return *w;
    }
    void reset() {
        long_rate.reset();
        short_rate.reset();
        last.reset();
        smoother.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return (roc_long > roc_short ? roc_long : roc_short) + wma_period; }
    std::tuple<std::size_t, std::size_t, std::size_t> periods() const { return {roc_long, roc_short, wma_period}; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
