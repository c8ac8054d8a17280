// FlagPennant: a pole P1 -> P2 and a flag P2 -> P3 shorter than half of it
// (strictly); +1.0 after an upward pole (P2 a swing high), -1.0 after a
// downward one. A zero pole never passes: no flag is shorter than nothing.
#pragma once
#include "core/blocks/swing_pattern.hpp"

namespace brenzo::core {

struct FlagPennantRule {
    static constexpr std::size_t pivots = 3;
    static double test(swing::Pivots<3> p) {
        const double pole = p[1].price - p[0].price;
        if (!(0.5 * std::fabs(pole) > std::fabs(p[2].price - p[1].price))) return 0.0;
        return p[1].kind > 0.0 ? 1.0 : -1.0;
    }
};
using FlagPennant = SwingPattern<FlagPennantRule>;

}  // namespace brenzo::core
