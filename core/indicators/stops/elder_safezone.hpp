// Elder safe zone: while long the stop sits `coeff` average down-penetrations
// (how far lows broke below the previous low) under the bar's low; while
// short, `coeff` average up-penetrations over the bar's high. The averages
// count only the bars that penetrated. The stop ratchets in the trade's
// favour and the side flips when the close crosses it.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/window_sum.hpp"
#include "core/indicators/stops/trailing_stop.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Mean of the positive entries of a window of penetrations (each >= 0); 0.0
// without any. The window's plain running sum heals once an overflowing entry
// has left it.
inline double penetration_average(const WindowSum& w) {
    return w.nonzero == 0 ? 0.0 : w.sum / static_cast<double>(w.nonzero);
}

struct ElderSafeZone {
    PreviousBar previous;
    std::optional<std::array<double, 2>> last;
    WindowSum down;
    WindowSum up;
    std::size_t period = 14;
    double coeff = 2.0;
    HeldSide side;

    static Result<ElderSafeZone> create(std::size_t period, double coeff) {
        if (Status e = check_period(period)) return *e;
        if (Status e = check_multiplier(coeff)) return *e;
        ElderSafeZone s;
        s.down = WindowSum(period);
        s.up = WindowSum(period);
        s.period = period;
        s.coeff = coeff;
        // The stop: a price and coeff means of penetrations (differences of prices).
        s.side.tie = 4.0 * ROUNDOFF + 2.0 * coeff * mean_tie(period, RESEED_LAPS);
        return s;
    }
    // (value, direction).
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const double h = c.high, l = c.low;
        PreviousBar p;
        if (!previous.exchange(h, l, p)) return std::nullopt;
        const double dp = p.low - l;
        const double upp = h - p.high;
        down.push(dp > 0.0 ? dp : 0.0);  // a NaN difference counts as 0
        up.push(upp > 0.0 ? upp : 0.0);
        if (!down.full()) return std::nullopt;
        const double long_candidate = l - penetration_average(down) * coeff;
        const double short_candidate = h + penetration_average(up) * coeff;
        if (!side.started()) side.start(1.0, long_candidate);
        else if (side.direction > 0.0) side.trail_long(long_candidate, c.close, short_candidate);
        else side.trail_short(short_candidate, c.close, long_candidate);
        last = side.answer();
        return last;
    }
    void reset() {
        previous.reset();
        last.reset();
        down.reset();
        up.reset();
        side.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period + 1; }
    std::tuple<std::size_t, double> params() const { return {period, coeff}; }
};

}  // namespace brenzo::core
