// Effective spread of one trade against its own quote midpoint, in basis
// points of the midpoint: positive for a buy above or a sell below the mid.
#pragma once
#include "core/blocks/input_frame.hpp"
#include "core/inputs/trade.hpp"

namespace brenzo::core {

struct EffectiveSpread : Stateless<EffectiveSpread>, QuotedTradeInput<EffectiveSpread> {
    double step(const Trade& t) {
        seen = true;
        const double s = t.is_buy ? 2.0 : -2.0;
        return (((t.price - t.mid) * s) / t.mid) * 10000.0;
    }
};

}  // namespace brenzo::core
