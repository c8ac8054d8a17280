// Three inside up (+1.0) or down (-1.0): a harami (a body inside the strictly
// longer body before it, in the other colour) confirmed by a third bar of the
// harami's colour closing beyond the first open.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct ThreeInsideRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        return first_of(b1.c - b1.o == 0.0 || b2.c - b2.o == 0.0 ||
                            ties_on_demand(b1, b2).at_least(b2.body_size(), b1.body_size()),
                        0.0,
                        b3.c > b1.o && b3.c > b3.o && b1.o >= b2.c && b2.o >= b1.c && b1.o > b1.c && b2.c > b2.o, 1.0,
                        b3.c < b1.o && b3.c < b3.o && b2.c >= b1.o && b1.c >= b2.o && b1.c > b1.o && b2.o > b2.c,
                        -1.0, 0.0);
    }
};
using ThreeInside = CandlePattern<ThreeInsideRule>;
template <>
inline constexpr PatternKernel pattern_kernel<ThreeInside> = &fast::Kernels::pattern_three_inside;

}  // namespace brenzo::core
