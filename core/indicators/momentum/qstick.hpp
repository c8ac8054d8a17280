// Qstick: the simple mean of the candle body, close - open.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Qstick {
    RunningMean mean;
    std::size_t period_;

    static Result<Qstick> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Qstick{RunningMean(period), period};
    }
    std::optional<double> update(const Candle& c) { return mean.step(c.close - c.open); }
    void reset() { mean.reset(); }
    bool is_ready() const { return mean.ready(); }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core
