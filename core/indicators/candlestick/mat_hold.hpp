// Mat hold: a long white bar, three small bars of any colour, the first
// opening a body gap above its close, all with lows above the middle of its
// body, then a white bar closing above every high before it; +1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/rising_three_methods.hpp"

namespace brenzo::core {

struct MatHoldRule {
    static constexpr std::size_t span = 5;
    double penetration = 0.5;  // how deep into bar 1's body the pause may reach

    template <class V>
    [[gnu::always_inline]] V operator()(const BarsOf<V, 5>& b) const {
        const auto& [b1, b2, b3, b4, b5] = b;
        const V body1 = b1.c - b1.o;
        const V small = body1 * 0.5;
        const auto t = ties_on_demand(b1, b2, b3, b4);
        // The prices' own compares first: a step rarely gets past them.
        return b5.c > b5.o && b2.bottom() > b1.c && b5.c > larger(larger(larger(b1.h, b2.h), b3.h), b4.h) &&
                       long_first_bar(b1, body1) && t.at_most(magnitude(b2.c - b2.o), small) &&
                       t.at_most(magnitude(b3.c - b3.o), small) && t.at_most(magnitude(b4.c - b4.o), small) &&
                       t.above(smaller(smaller(b2.l, b3.l), b4.l), b1.c - body1 * penetration)
                   ? 1.0
                   : 0.0;
    }
};
using MatHold = CandlePattern<MatHoldRule>;
template <>
inline constexpr PatternKernel pattern_kernel<MatHold> = &fast::Kernels::pattern_mat_hold;

}  // namespace brenzo::core
