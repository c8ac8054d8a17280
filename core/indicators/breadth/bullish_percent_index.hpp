// The bullish percent index: the percentage of members on a buy signal.
#pragma once
#include "core/indicators/breadth/percent_above_ma.hpp"

namespace brenzo::core {

struct BullishPercentIndex : BreadthFigure<BullishPercentIndex> {
    static double figure(const CrossSection& x) { return percent_of_members(x.on_buy_signal, x); }
};

}  // namespace brenzo::core
