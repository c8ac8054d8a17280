// Triangle on the last two swing highs and lows: flat highs over rising lows
// (ascending, +1.0), falling highs over flat lows (descending, -1.0), or
// falling highs and rising lows with neither pair flat (symmetric, the sign
// from the last pivot). Rising and falling mean by more than 3%.
#pragma once
#include "core/blocks/swing_pattern.hpp"

namespace brenzo::core {

struct TriangleRule {
    static constexpr std::size_t pivots = 4;
    static double test(swing::Pivots<4> p) {
        const swing::HighsAndLows s = swing::highs_and_lows(p);
        const bool flat_highs = swing::within_tolerance(s.h1, s.h2);
        const bool flat_lows = swing::within_tolerance(s.l1, s.l2);
        const bool rising_lows = s.l2 > 1.03 * s.l1;
        const bool falling_highs = 0.97 * s.h1 > s.h2;
        if (flat_highs && rising_lows) return 1.0;
        if (falling_highs && flat_lows) return -1.0;
        if (falling_highs && rising_lows && !flat_highs && !flat_lows) return swing::sign_from_last(p[3]);
        return 0.0;
    }
};
using Triangle = SwingPattern<TriangleRule>;

}  // namespace brenzo::core
