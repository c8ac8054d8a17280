// HeadAndShoulders: shoulders P1 and P5 level within 3%, a head P3 strictly
// beyond both, and a level neckline P2, P4. Ending at a swing high: head and
// shoulders, -1.0; at a swing low: the inverse formation, +1.0.
#pragma once
#include "core/blocks/swing_pattern.hpp"

namespace brenzo::core {

struct HeadAndShouldersRule {
    static constexpr std::size_t pivots = 5;
    static double test(swing::Pivots<5> p) {
        const double ls = p[0].price, head = p[2].price, rs = p[4].price;
        const bool top = p[4].kind > 0.0;
        const bool beyond = top ? (head > ls && head > rs) : (head < ls && head < rs);
        const bool formed = swing::within_tolerance(ls, rs) && beyond &&
                            swing::within_tolerance(p[1].price, p[3].price);
        return formed ? swing::sign_from_last(p[4]) : 0.0;
    }
};
using HeadAndShoulders = SwingPattern<HeadAndShouldersRule>;

}  // namespace brenzo::core
