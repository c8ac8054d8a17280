// On-neck line: after a long black bar, a white bar opening below its low
// closes back at that low (within 5% of the first range); -1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

// The setup of the neck and thrusting lines: a long black first bar (a body of
// at least half its positive range), then a white bar opening below its low.
template <class V>
[[gnu::always_inline]] inline auto neck_line_setup(const BarOf<V>& b1, const BarOf<V>& b2) {
    const V r1 = b1.range();
    return r1 > 0.0 && b1.o > b1.c && ties_on_demand(b1, b2).at_least(b1.o - b1.c, r1 * 0.5) && b2.c > b2.o && b2.o < b1.l;
}

// The close a tenth of the first body above the first close.
template <class V>
[[gnu::always_inline]] inline V neck_line_bound(const BarOf<V>& b1) {
    return b1.c + (b1.o - b1.c) * 0.1;
}

struct OnNeckRule {
    static constexpr std::size_t span = 2;
    template <class V>
    V operator()(const BarsOf<V, 2>& b) const {
        const auto& [b1, b2] = b;
        return neck_line_setup(b1, b2) && ties_on_demand(b1, b2).at_most(magnitude(b2.c - b1.l), b1.range() * 0.05) ? -1.0
                                                                                                        : 0.0;
    }
};
using OnNeck = CandlePattern<OnNeckRule>;
template <>
inline constexpr PatternKernel pattern_kernel<OnNeck> = &fast::Kernels::pattern_on_neck;

}  // namespace brenzo::core
