// CupAndHandle: rims P1 and P3 level within 3% around the cup P2, and a
// handle P4 strictly between the cup and the right rim. A handle at a swing
// low: a cup, +1.0; at a swing high: an inverted cup, -1.0. Depths and bar
// distances are not read.
#pragma once
#include "core/blocks/swing_pattern.hpp"

namespace brenzo::core {

struct CupAndHandleRule {
    static constexpr std::size_t pivots = 4;
    static double test(swing::Pivots<4> p) {
        const double cup = p[1].price, rim = p[2].price, handle = p[3].price;
        const bool low_handle = p[3].kind < 0.0;
        const bool between = low_handle ? (handle > cup && rim > handle) : (cup > handle && handle > rim);
        if (!between || !swing::within_tolerance(p[0].price, rim)) return 0.0;
        return low_handle ? 1.0 : -1.0;
    }
};
using CupAndHandle = SwingPattern<CupAndHandleRule>;

}  // namespace brenzo::core
