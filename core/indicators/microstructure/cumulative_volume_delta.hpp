// Cumulative volume delta: the plain running sum of signed trade sizes since
// construction or the last reset.
#pragma once
#include "core/blocks/input_frame.hpp"
#include "core/inputs/trade.hpp"

namespace brenzo::core {

struct CumulativeVolumeDelta : Stateless<CumulativeVolumeDelta>, TradeInput<CumulativeVolumeDelta> {
    double cumulative_delta = 0.0;

    double step(const Trade& t) {
        seen = true;
        cumulative_delta = signed_size(t) + cumulative_delta;
        return cumulative_delta;
    }
    void reset() {
        seen = false;
        cumulative_delta = 0.0;
    }
};

}  // namespace brenzo::core
