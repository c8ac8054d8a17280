// Counterattack: two long bodies of opposite colour closing at the same level
// (within the tolerance of the mean range); +1.0 white after black, -1.0
// black after white.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct CounterattackRule {
    static constexpr std::size_t span = 2;
    double tolerance = 0.05;  // the close difference, as a fraction of the mean range

    template <class V>
    V operator()(const BarsOf<V, 2>& b) const {
        const auto& [b1, b2] = b;
        const V r1 = b1.range(), r2 = b2.range();
        const auto t = ties_on_demand(b1, b2);
        // The bars' colours first: a step rarely gets past them.
        const auto up = b2.c - b2.o > 0.0 && b1.c - b1.o < 0.0, down = b2.c - b2.o < 0.0 && b1.c - b1.o > 0.0;
        return first_of(!(up || down) ||
                            !(t.at_least(b2.body_size(), r2 * 0.5) && t.at_least(b1.body_size(), r1 * 0.5) &&
                              t.at_most(magnitude(b2.c - b1.c), (r2 + r1) * (0.5 * tolerance))),
                        0.0, up, 1.0, -1.0);
    }
};
using Counterattack = CandlePattern<CounterattackRule>;
template <>
inline constexpr PatternKernel pattern_kernel<Counterattack> = &fast::Kernels::pattern_counterattack;

}  // namespace brenzo::core
