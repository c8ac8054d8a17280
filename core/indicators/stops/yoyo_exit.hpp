// Yo-yo exit: a long-only exit. In the trade the stop trails `multiplier`
// average true ranges below the close and only rises; a close below it exits
// and freezes it; a close more than one distance above the frozen stop
// re-enters and restarts it below the close.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/stops/trailing_stop.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct YoyoExit : AtrAnchorState {  // anchor: the last stop; side: in the trade
    static Result<YoyoExit> create(std::size_t atr_period, double multiplier) {
        return make_atr_stop<YoyoExit>(atr_period, multiplier);
    }
    std::optional<double> update(const Candle& c) {
        const std::optional<double> d = atr_distance(c);
        if (!d) return std::nullopt;
        const double x = c.close;
        const double loss = *d;
        double stop;
        if (!anchor) {
            stop = x - loss;
        } else {
            const double p = *anchor;
            if (side) {
                if (x < p) {
                    side = false;
                    stop = p;
                } else {
                    stop = max_of(p, x - loss);
                }
            } else if (x > loss + p) {
                side = true;
                stop = x - loss;
            } else {
                stop = p;
            }
        }
        anchor = stop;
        return stop;
    }
    bool in_trade() const { return side; }
};

}  // namespace brenzo::core
