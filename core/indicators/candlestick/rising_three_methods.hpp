// Rising three methods: a long white bar, three small black bars with falling
// closes whose bodies reach into its high-low range, then a long white bar
// opening above bar 4's close and closing above bar 1's close; +1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

// A long first bar: a positive range and body1 (its body in the pattern's
// direction) of at least half of it. Shared with MatHold.
template <class V>
[[gnu::always_inline]] inline auto long_first_bar(const BarOf<V>& b1, V body1) {
    const V r1 = b1.range();
    return r1 > 0.0 && !ties_on_demand(b1).below(body1, r1 * 0.5);
}

// The three-methods continuation in one direction (Up: white bars 1 and 5
// around a black pause; otherwise the mirror image).
template <bool Up>
struct ThreeMethodsRule {
    using D = Direction<Up>;
    static constexpr std::size_t span = 5;

    template <class V>
    [[gnu::always_inline]] V operator()(const BarsOf<V, 5>& b) const {
        const BarOf<V> &b1 = b[0], &b5 = b[4];
        const V body1 = D::along(b1);
        // Each bar of the pause against the trend, small, and within bar 1's range.
        const auto t = ties_on_demand_inlined(b[0], b[1], b[2], b[3], b[4]);
        auto pause_holds = [&](const BarOf<V>& x) {
            const V pause = D::against(x);
            return x.top() > b1.l && x.bottom() < b1.h && pause > 0.0 && t.at_most(pause, body1 * 0.5);
        };
        // The prices' own compares first: a step rarely gets past them.
        return D::along(b5) > 0.0 && D::beyond(b[1].c, b[2].c) && D::beyond(b[2].c, b[3].c) && D::beyond(b5.c, b1.c) &&
                       D::beyond(b5.o, b[3].c) && long_first_bar(b1, body1) && pause_holds(b[1]) &&
                       pause_holds(b[2]) && pause_holds(b[3]) && t.at_least(D::along(b5), b5.range() * 0.5)
                   ? D::sign
                   : 0.0;
    }
};
using RisingThreeMethods = CandlePattern<ThreeMethodsRule<true>>;
template <>
inline constexpr PatternKernel pattern_kernel<RisingThreeMethods> = &fast::Kernels::pattern_rising_three_methods;

}  // namespace brenzo::core
