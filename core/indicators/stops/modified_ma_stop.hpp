// Modified moving-average stop: the Wilder-smoothed average of the closes as
// a trailing stop. The first side is chosen by the close against the average;
// the stop then follows the average only in the side's favour, and a close
// crossing it reverses the side with the stop restarted at the average.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/indicators/stops/trailing_stop.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct ModifiedMaStop {
    WilderAveragePlain average;  // seed sum from +0.0
    std::optional<std::array<double, 2>> last;
    std::size_t period_ = 14;
    HeldSide side;

    static Result<ModifiedMaStop> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return ModifiedMaStop{WilderAveragePlain(period, 0.0), std::nullopt, period, HeldSide{}};
    }
    // (value, direction).
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const double x = c.close;
        const std::optional<double> a = average.step(x);
        if (!a) return std::nullopt;
        if (!side.started()) side.start(x < *a ? -1.0 : 1.0, *a);
        else if (side.direction > 0.0) side.trail_long(*a, x, *a);
        else side.trail_short(*a, x, *a);
        last = side.answer();
        return last;
    }
    void reset() {
        average.reset();
        last.reset();
        side.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core
