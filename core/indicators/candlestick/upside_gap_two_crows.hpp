// Upside gap two crows: a white bar, a black bar above its close, then a black
// bar engulfing bar 2's body that still closes above bar 1's close; -1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/two_crows.hpp"

namespace brenzo::core {

struct UpsideGapTwoCrowsRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        return two_crows_opening(b1, b2) && b3.c > b1.c && b2.c > b3.c && b3.o > b2.o && b3.o > b3.c ? -1.0 : 0.0;
    }
};
using UpsideGapTwoCrows = CandlePattern<UpsideGapTwoCrowsRule>;
template <>
inline constexpr PatternKernel pattern_kernel<UpsideGapTwoCrows> = &fast::Kernels::pattern_upside_gap_two_crows;

}  // namespace brenzo::core
