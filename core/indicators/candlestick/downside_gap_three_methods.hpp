// Downside gap three methods: two black bars with a downward body gap, then a
// white bar opening inside bar 2's body and closing inside bar 1's body,
// filling the gap; -1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct DownsideGapThreeMethodsRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        return b1.c < b1.o && b2.c < b2.o && b2.o < b1.c && b3.c > b3.o && b3.o < b2.o && b3.o > b2.c &&
                       b3.c > b1.c && b3.c < b1.o
                   ? -1.0
                   : 0.0;
    }
};
using DownsideGapThreeMethods = CandlePattern<DownsideGapThreeMethodsRule>;
template <>
inline constexpr PatternKernel pattern_kernel<DownsideGapThreeMethods> =
    &fast::Kernels::pattern_downside_gap_three_methods;

}  // namespace brenzo::core
