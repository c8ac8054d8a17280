// Side-by-side white lines: after a body gap between bars 1 and 2, two white
// bars of similar size opening at about the same level; +1.0 after an upward
// gap, -1.0 after a downward one.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct GapSideBySideWhiteRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        const V r2 = b2.range();
        const V w2 = b2.c - b2.o, w3 = b3.c - b3.o;
        const auto t = ties_on_demand(b2, b3);
        // The gap and the colours first: a step rarely gets past them.
        const auto up = b2.bottom() > b1.top(), down = b1.bottom() > b2.top();
        return first_of(!((up || down) && b2.c > b2.o && b3.c > b3.o && r2 > 0.0 &&
                          t.at_most(magnitude(b3.o - b2.o), r2 * 0.1) && t.at_most(w2, 2.0 * w3) &&
                          t.at_most(w3, 2.0 * w2)),
                        0.0, up, 1.0, down, -1.0, 0.0);
    }
};
using GapSideBySideWhite = CandlePattern<GapSideBySideWhiteRule>;
template <>
inline constexpr PatternKernel pattern_kernel<GapSideBySideWhite> = &fast::Kernels::pattern_gap_side_by_side_white;

}  // namespace brenzo::core
