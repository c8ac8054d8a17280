// RectangleRange: the last two swing highs level and the last two swing lows
// level, each within 3%; the sign from the last pivot. The height is not read.
#pragma once
#include "core/blocks/swing_pattern.hpp"

namespace brenzo::core {

struct RectangleRangeRule {
    static constexpr std::size_t pivots = 4;
    static double test(swing::Pivots<4> p) {
        const swing::HighsAndLows s = swing::highs_and_lows(p);
        const bool level = swing::within_tolerance(s.h1, s.h2) && swing::within_tolerance(s.l1, s.l2);
        return level ? swing::sign_from_last(p[3]) : 0.0;
    }
};
using RectangleRange = SwingPattern<RectangleRangeRule>;

}  // namespace brenzo::core
