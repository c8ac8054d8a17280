// Concealing baby swallow: two black marubozu, a black bar opening below the
// second close whose high reaches above it, then a black bar engulfing that
// bar's whole range; +1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

// A black bar with a positive range and each shadow at most 5% of it.
template <class V>
[[gnu::always_inline]] inline auto black_marubozu(const BarOf<V>& x) {
    const V r = x.h - x.l;
    const V m = r * 0.05;
    const auto t = x.ties();
    return (r > 0.0 && x.o > x.c) && (t.at_most(x.h - x.o, m) && t.at_most(x.c - x.l, m));
}

struct ConcealingBabySwallowRule {
    static constexpr std::size_t span = 4;
    template <class V>
    V operator()(const BarsOf<V, 4>& b) const {
        const auto& [b1, b2, b3, b4] = b;
        return black_marubozu(b1) && black_marubozu(b2) && b3.o > b3.c && b2.c > b3.o && b3.h > b2.c &&
                       b4.o > b4.c && b4.o > b3.h && b3.l > b4.c
                   ? 1.0
                   : 0.0;
    }
};
using ConcealingBabySwallow = CandlePattern<ConcealingBabySwallowRule>;
template <>
inline constexpr PatternKernel pattern_kernel<ConcealingBabySwallow> = &fast::Kernels::pattern_concealing_baby_swallow;

}  // namespace brenzo::core
