// Rising three methods: a long white bar, three small black bars with falling
// closes whose bodies reach into its high-low range, then a long white bar
// opening above bar 4's close and closing above bar 1's close; +1.0.
#pragma once
#include <cstddef>

#include "core/indicators/pattern_frame.hpp"

namespace brenzo::core {

// A long first bar: a positive range and body1 (its body in the pattern's
// direction) of at least half of it. Shared with MatHold.
inline bool long_first_bar(const Bar& b1, double body1) {
    const double r1 = b1.range();
    return r1 > 0.0 && !(r1 * 0.5 > body1);
}

// The three-methods continuation in one direction (Up: white bars 1 and 5
// around a black pause; otherwise the mirror image).
template <bool Up>
struct ThreeMethodsRule {
    using D = Direction<Up>;
    static constexpr std::size_t span = 5;

    double operator()(const Bars<5>& b) const {
        const Bar &b1 = b[0], &b5 = b[4];
        const double body1 = D::along(b1);
        if (!long_first_bar(b1, body1)) return 0.0;
        for (std::size_t i = 1; i <= 3; ++i) {
            const Bar& x = b[i];
            const double pause = D::against(x);
            if (!(x.top() > b1.l && x.bottom() < b1.h && pause > 0.0 && pause <= body1 * 0.5)) return 0.0;
        }
        return D::beyond(b[1].c, b[2].c) && D::beyond(b[2].c, b[3].c) && D::along(b5) > 0.0 &&
                       D::beyond(b5.c, b1.c) && D::beyond(b5.o, b[3].c) && D::along(b5) >= b5.range() * 0.5
                   ? D::sign
                   : 0.0;
    }
};
using RisingThreeMethods = CandlePattern<ThreeMethodsRule<true>>;

}  // namespace brenzo::core
