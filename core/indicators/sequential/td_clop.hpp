// TD CLOP: an open below (above) both the previous open and close and a close
// above (below) both answers +1.0 (-1.0).
#pragma once
#include "core/indicators/sequential/td_signal_frame.hpp"

namespace brenzo::core {

struct TdClopRule {
    static double signal(const Candle& c, const Candle& p) {
        if (c.open < p.open && c.open < p.close && c.close > p.open && c.close > p.close) return 1.0;
        if (c.open > p.open && c.open > p.close && c.close < p.open && c.close < p.close) return -1.0;
        return 0.0;
    }
};
using TdClop = PreviousBarSignal<TdClopRule>;

}  // namespace brenzo::core
