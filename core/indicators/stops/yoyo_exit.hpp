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
        return trail_close(c, anchor, [&](double x, double loss, double p) {
            if (side) {
                if (x < p) {
                    side = false;
                    return p;
                }
                return max_of(p, x - loss);
            }
            if (x > loss + p) {
                side = true;
                return x - loss;
            }
            return p;
        });
    }
    bool in_trade() const { return side; }
};

}  // namespace brenzo::core
