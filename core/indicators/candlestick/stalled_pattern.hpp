// Stalled pattern: two long rising white bars, then a small white bar that
// closes higher and opens no lower than a tenth of bar 2's range below bar 2's
// close; -1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct StalledPatternRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        const V r1 = b1.range(), r2 = b2.range(), r3 = b3.range();
        const auto t = ties_on_demand_inlined(b1, b2, b3);
        // The prices' own compares first: a step rarely gets past them.
        return b1.o < b1.c && b2.o < b2.c && b3.o < b3.c && b1.c < b2.c && b2.c < b3.c && r3 > 0.0 && r1 > 0.0 &&
                       r2 > 0.0 && t.at_most(r1 * 0.5, b1.c - b1.o) && t.at_most(r2 * 0.5, b2.c - b2.o) &&
                       t.at_most(b3.c - b3.o, r3 * 0.3) && t.at_least(b3.o, b2.c - r2 * 0.1)
                   ? -1.0
                   : 0.0;
    }
};
using StalledPattern = CandlePattern<StalledPatternRule>;
template <>
inline constexpr PatternKernel pattern_kernel<StalledPattern> = &fast::Kernels::pattern_stalled_pattern;

}  // namespace brenzo::core
