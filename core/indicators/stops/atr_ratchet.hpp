// ATR ratchet: a stop-and-reverse line placed `start_mult` average true ranges
// from the close on entering a side, then moved `increment` current average
// true ranges towards the price on every further bar, whatever the price
// does, until a close lies beyond it; that bar reverses and places it afresh.
// A close on the stop keeps the side. The stop is a sum of its placement and
// its moves, so it meets a close only up to their rounding: a stop within
// that of the close counts as on it.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/indicators/stops/trailing_stop.hpp"
#include "core/indicators/volatility/atr.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct AtrRatchet {
    AtrState atr;
    bool answered = false;
    std::size_t atr_period = 14;
    double start_mult = 4.0;
    double increment = 0.1;
    double direction = 0.0;
    double stop = 0.0;
    std::size_t moves = 0;  // since the stop was placed

    static Result<AtrRatchet> create(std::size_t atr_period, double start_mult, double increment) {
        if (Status e = check_atr_stop({start_mult, increment}, atr_period)) return *e;
        AtrRatchet s;
        s.atr = AtrState(atr_period);
        s.atr_period = atr_period;
        s.start_mult = start_mult;
        s.increment = increment;
        return s;
    }
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const std::optional<double> a = atr.step(c.high, c.low, c.close);
        if (!a) return std::nullopt;
        const double x = c.close;
        const double r = *a;
        if (direction == 0.0) {
            direction = 1.0;
            stop = x - r * start_mult;
            moves = 0;
        } else if (direction > 0.0) {
            // The move comes before the test.
            stop = stop + increment * r;
            ++moves;
            if (stop - x > rounding(x)) {
                direction = -1.0;
                stop = x + r * start_mult;
                moves = 0;
            }
        } else {
            stop = stop - increment * r;
            ++moves;
            if (x - stop > rounding(x)) {
                direction = 1.0;
                stop = x - r * start_mult;
                moves = 0;
            }
        }
        answered = true;
        return std::array<double, 2>{stop, direction};
    }
    // What the placement and the moves since may have left in the stop: a
    // rounding of each, at the size of the stop and the close.
    double rounding(double x) const {
        return 2.0 * (static_cast<double>(moves) + 2.0) * 0x1p-52 * (std::fabs(stop) + std::fabs(x));
    }
    void reset() {
        atr.reset();
        answered = false;
        direction = 0.0;
        stop = 0.0;
        moves = 0;
    }
    bool is_ready() const { return answered; }
    std::size_t warmup_period() const { return atr_period; }
    std::tuple<std::size_t, double, double> params() const { return {atr_period, start_mult, increment}; }
};

}  // namespace brenzo::core
