// TD Propulsion: an open at or above the previous close with a close above the
// previous high answers +1.0; an open at or below it with a close below the
// previous low -1.0.
#pragma once
#include "core/indicators/sequential/td_signal_frame.hpp"

namespace brenzo::core {

struct TdPropulsionRule {
    static double signal(const Candle& c, const Candle& p) {
        if (c.open >= p.close && c.close > p.high) return 1.0;
        if (c.open <= p.close && c.close < p.low) return -1.0;
        return 0.0;
    }
};
using TdPropulsion = PreviousBarSignal<TdPropulsionRule>;

}  // namespace brenzo::core
