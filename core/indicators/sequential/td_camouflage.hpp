// TD Camouflage: a lower close that closes above its open with a lower low
// answers +1.0; a higher close below its open with a higher high -1.0.
#pragma once
#include "core/indicators/sequential/td_signal_frame.hpp"

namespace brenzo::core {

struct TdCamouflageRule {
    static double signal(const Candle& c, const Candle& p) {
        if (c.close < p.close && c.close > c.open && c.low < p.low) return 1.0;
        if (c.close > p.close && c.close < c.open && c.high > p.high) return -1.0;
        return 0.0;
    }
};
using TdCamouflage = PreviousBarSignal<TdCamouflageRule>;

}  // namespace brenzo::core
