// Elder ray: bull power (high minus an exponential average of the close) and
// bear power (low minus that average).
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/blocks/settled_level.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ElderRay {
    std::size_t period_;
    ExponentialAverage average;
    InputHalt halt;  // an average settled on a close that holds still is that close

    static Result<ElderRay> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return ElderRay{period, ExponentialAverage(period), InputHalt{}};
    }
    std::optional<std::array<double, 2>> update(const Candle& c) {
        if (!is_finite(c.close)) return std::nullopt;
        const bool h = halt.take(c.close);
        std::optional<double> v = average.step(c.close);
        if (!v) return std::nullopt;
        const double e = h && settled_on(*v, c.close, settle_tolerance(period_)) ? c.close : *v;
        return std::array<double, 2>{c.high - e, c.low - e};
    }
    void reset() {
        average.reset();
        halt.reset();
    }
    bool is_ready() const { return average.seeded; }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core
