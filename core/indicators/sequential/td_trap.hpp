// TD Trap: after an inside bar (strictly within the range of the bar before
// it), a close above (below) the inside bar's range answers +1.0 (-1.0).
#pragma once
#include "core/indicators/sequential/td_signal_frame.hpp"

namespace brenzo::core {

struct TdTrapRule {
    static double signal(const Candle& c, const Candle& p1, const Candle& p2) {
        if (!(p1.high < p2.high && p1.low > p2.low)) return 0.0;
        if (c.close > p1.high) return 1.0;
        if (c.close < p1.low) return -1.0;
        return 0.0;
    }
};
using TdTrap = TwoBarSignal<TdTrapRule>;

}  // namespace brenzo::core
