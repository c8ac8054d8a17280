// Two crows: a white bar, a black bar above its close, then a black bar
// opening inside bar 2's body and closing inside bar 1's body; -1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

// A white bar, then a black bar whose body lies above its close (shared with
// UpsideGapTwoCrows).
template <class V>
[[gnu::always_inline]] inline auto two_crows_opening(const BarOf<V>& b1, const BarOf<V>& b2) {
    return b2.c > b1.c && b1.c > b1.o && b2.o > b2.c;
}

struct TwoCrowsRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        return two_crows_opening(b1, b2) && b1.c > b3.c && b3.c > b1.o && b3.o > b2.c && b2.o > b3.o && b3.o > b3.c
                   ? -1.0
                   : 0.0;
    }
};
using TwoCrows = CandlePattern<TwoCrowsRule>;
template <>
inline constexpr PatternKernel pattern_kernel<TwoCrows> = &fast::Kernels::pattern_two_crows;

}  // namespace brenzo::core
