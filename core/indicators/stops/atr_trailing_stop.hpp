// ATR trailing stop: one line `multiplier` average true ranges from the close
// that only rises while the closes stay above it and only falls while they
// stay below it; a close crossing it moves it to the other side of the close.
// The side is not stored: it follows from the last stop's close and the stop.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/stops/trailing_stop.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct AtrTrailingStop : AtrStopBase {
    double stop_close = 0.0;          // close of the bar of the last stop, once there is one
    std::optional<double> prev_stop;  // set together with stop_close

    static Result<AtrTrailingStop> create(std::size_t atr_period, double multiplier) {
        return make_atr_stop<AtrTrailingStop>(atr_period, multiplier);
    }
    std::optional<double> update(const Candle& c) {
        return trail_close(
            c, prev_stop,
            [&](double x, double loss, double p) {
                const double pc = stop_close;
                // The closes' magnitudes, not the stop's: the bound matters
                // only where the stop is within it of a close, and the chain
                // of stops stays as short as without it.
                const double ax = std::fabs(x), apc = std::fabs(pc);
                const double t = tie(ax > apc ? ax : apc, loss);
                // The closes against the stop; p - x > t is x - p < -t.
                const double above = x - p, pc_above = pc - p;
                if (above > t) return pc_above > t ? max_of(p, x - loss) : x - loss;
                if (above < -t && pc_above < -t) return min_of(p, x + loss);
                return x + loss;  // a close on the stop goes above it too
            },
            [&](double x) { stop_close = x; });
    }
    void reset() {
        atr.reset();
        prev_stop.reset();
    }
    bool is_ready() const { return prev_stop.has_value(); }
};

}  // namespace brenzo::core
