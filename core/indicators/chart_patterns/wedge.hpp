// Wedge on the last two swing highs and lows, by plain price differences:
// both pairs rising, the lows by more (rising wedge, -1.0), or both falling,
// the highs by more (falling wedge, +1.0).
#pragma once
#include "core/blocks/swing_pattern.hpp"

namespace brenzo::core {

struct WedgeRule {
    static constexpr std::size_t pivots = 4;
    static double test(swing::Pivots<4> p) {
        const swing::HighsAndLows s = swing::highs_and_lows(p);
        const double d_low = s.l2 - s.l1, d_high = s.h2 - s.h1;
        if (d_low > d_high && d_low > 0.0 && d_high > 0.0) return -1.0;
        if (d_high < d_low && d_low < 0.0 && d_high < 0.0) return 1.0;
        return 0.0;
    }
};
using Wedge = SwingPattern<WedgeRule>;

}  // namespace brenzo::core
