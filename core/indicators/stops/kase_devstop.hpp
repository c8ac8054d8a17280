// Kase dev-stop: a volatility stop on the two-bar range. The distance from the
// side's extreme price is the mean of the last `period` two-bar ranges plus
// `dev` sample standard deviations of them; the stop ratchets in the trade's
// favour and the side flips when the close crosses it.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/indicators/stops/trailing_stop.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

inline constexpr const char* KASE_PERIOD_MESSAGE = "Kase DevStop period must be >= 2";

struct KaseDevStop {
    PreviousBar previous;
    std::optional<std::array<double, 2>> last;
    AnchoredMoments ranges;  // rebuilt and re-centred every period ranges
    std::size_t period = 30;
    double dev = 1.0;
    HeldSide side;
    double extreme = 0.0;  // highest high while long, lowest low while short

    static Result<KaseDevStop> create(std::size_t period, double dev) {
        if (period < 2) return CoreError::invalid_period(KASE_PERIOD_MESSAGE);
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        if (Status e = check_multiplier(dev)) return *e;
        KaseDevStop s;
        s.ranges = AnchoredMoments(period);
        s.period = period;
        s.dev = dev;
        // The stop: a price and a mean of ranges plus dev deviations of them.
        s.side.tie = 4.0 * ROUNDOFF + 2.0 * (1.0 + dev) * mean_tie(period, RESEED_LAPS);
        return s;
    }
    // (value, direction).
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const double h = c.high, l = c.low;
        PreviousBar p;
        if (!previous.exchange(h, l, p)) return std::nullopt;
        const double range = max_of(h, p.high) - min_of(l, p.low);
        ranges.push(range);
        if (!ranges.full()) return std::nullopt;
        const double j = distance();
        if (!side.started()) {
            extreme = h;
            side.start(1.0, h - j);
        } else if (side.direction > 0.0) {
            extreme = max_of(extreme, h);
            if (side.trail_long(extreme - j, c.close, l + j)) extreme = l;
        } else {
            extreme = min_of(extreme, l);
            if (side.trail_short(extreme + j, c.close, h - j)) extreme = h;
        }
        last = side.answer();
        return last;
    }
    // Mean plus dev sample standard deviations of the window.
    double distance() const {
        const double n = static_cast<double>(period);
        const double m1 = ranges.s1 / n;
        const double mean = ranges.anchor + m1;
        double var = std::fma(n, -(m1 * m1), ranges.s2) / (n - 1.0);
        if (!(var >= 0.0)) var = 0.0;
        return mean + dev * std::sqrt(var);
    }
    void reset() {
        previous.reset();
        last.reset();
        ranges.reset();
        side.reset();
        extreme = 0.0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period + 1; }
    std::tuple<std::size_t, double> params() const { return {period, dev}; }
};

}  // namespace brenzo::core
