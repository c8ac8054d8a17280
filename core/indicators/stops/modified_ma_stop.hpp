// Modified moving-average stop: the Wilder-smoothed average of the closes as
// a trailing stop. The first side is chosen by the close against the average;
// the stop then follows the average only in the side's favour, and a close
// crossing it reverses the side with the stop restarted at the average.
// On an unchanged close an average within rounding of it is the close: a
// mean of equal closes, or the average settled on them, has them as its
// exact value, so the side holds instead of turning on the last bits.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/blocks/settled_level.hpp"
#include "core/indicators/stops/trailing_stop.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct ModifiedMaStop {
    WilderAveragePlain average;  // seed sum from +0.0
    std::size_t period_ = 14;
    HeldSide side;
    double previous_close = NO_VALUE;
    double tolerance = 0.0;  // settle_tolerance(period)

    static Result<ModifiedMaStop> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return ModifiedMaStop{WilderAveragePlain(period, 0.0), period, HeldSide{}, NO_VALUE, settle_tolerance(period)};
    }
    // (value, direction). Inline: the batch's row loop takes it as its body.
    [[gnu::always_inline]] std::optional<std::array<double, 2>> update(const Candle& c) {
        const double x = c.close;
        const std::optional<double> a = average.step(x);
        const bool halt = x == previous_close;
        previous_close = x;
        if (!a) return std::nullopt;
        const double m = halt && settled_on(*a, x, tolerance) ? x : *a;
        if (!side.started()) side.start(x < m ? -1.0 : 1.0, m);
        else if (side.direction > 0.0) side.trail_long(m, x, m);
        else side.trail_short(m, x, m);
        return side.answer();
    }
    void reset() {
        average.reset();
        side.reset();
        previous_close = NO_VALUE;
    }
    bool is_ready() const { return side.started(); }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core
