// TD Open: an open below the previous low that trades back above it answers
// +1.0; an open above the previous high that trades back below it -1.0.
#pragma once
#include "core/indicators/sequential/td_signal_frame.hpp"

namespace brenzo::core {

struct TdOpenRule {
    static double signal(const Candle& c, const Candle& p) {
        if (c.open < p.low && c.high > p.low) return 1.0;
        if (c.open > p.high && c.low < p.high) return -1.0;
        return 0.0;
    }
};
using TdOpen = PreviousBarSignal<TdOpenRule>;

}  // namespace brenzo::core
