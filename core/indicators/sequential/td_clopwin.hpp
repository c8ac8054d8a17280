// TD CLOPWIN: open and close both inside the previous bar's body (ends
// included) answer +1.0 for close >= open and -1.0 for close < open.
#pragma once
#include "core/indicators/sequential/td_signal_frame.hpp"

namespace brenzo::core {

struct TdClopwinRule {
    static double signal(const Candle& c, const Candle& p) {
        const double lo = p.open < p.close ? p.open : p.close;
        const double hi = p.open < p.close ? p.close : p.open;
        const bool inside = lo <= c.open && c.open <= hi && lo <= c.close && c.close <= hi;
        if (!inside) return 0.0;
        return c.close < c.open ? -1.0 : 1.0;
    }
};
using TdClopwin = PreviousBarSignal<TdClopwinRule>;

}  // namespace brenzo::core
