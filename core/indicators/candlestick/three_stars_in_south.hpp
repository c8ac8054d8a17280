// Three stars in the south: three shrinking black bars that stop falling: a
// bar with a long lower shadow, a smaller bar with a higher close and low,
// then a bar without shadows (to a thousandth of its price level) inside the
// second bar's range; +1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct ThreeStarsInSouthRule {
    static constexpr std::size_t span = 3;
    double tolerance = 0.001;  // bar 3's shadows, relative to its price level

    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        const V allowance = tolerance * larger(magnitude(b3.h), magnitude(b3.l));
        const auto t = ties_on_demand_inlined(b1, b2, b3);
        // The prices' own compares first: a step rarely gets past them.
        return b3.l > b2.l && b3.h < b2.h && b2.c > b1.c && b2.l > b1.l && b2.o >= b1.c && b1.o >= b2.o &&
                       b3.o > b3.c && b1.o > b1.c && b2.o > b2.c && t.at_most(b3.c - b3.l, allowance) &&
                       t.above(b1.o - b1.c, b2.o - b2.c) && t.at_least(b1.c - b1.l, b1.o - b1.c) &&
                       t.at_most(b3.h - b3.o, allowance)
                   ? 1.0
                   : 0.0;
    }
};
using ThreeStarsInSouth = CandlePattern<ThreeStarsInSouthRule>;
template <>
inline constexpr PatternKernel pattern_kernel<ThreeStarsInSouth> = &fast::Kernels::pattern_three_stars_in_south;

}  // namespace brenzo::core
