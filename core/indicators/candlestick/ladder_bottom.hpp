// Ladder bottom: three black bars with falling opens and closes, a black bar
// with an upper shadow, then a white bar opening above bar 4's open and
// closing above its high; +1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct LadderBottomRule {
    static constexpr std::size_t span = 5;
    template <class V>
    V operator()(const BarsOf<V, 5>& b) const {
        const auto& [b1, b2, b3, b4, b5] = b;
        return b1.o > b1.c && b2.o > b2.c && b3.o > b3.c && b1.o > b2.o && b2.o > b3.o && b1.c > b2.c &&
                       b2.c > b3.c && b4.o > b4.c && b4.h > b4.o && b5.c > b5.o && b5.o > b4.o && b5.c > b4.h
                   ? 1.0
                   : 0.0;
    }
};
using LadderBottom = CandlePattern<LadderBottomRule>;
template <>
inline constexpr PatternKernel pattern_kernel<LadderBottom> = &fast::Kernels::pattern_ladder_bottom;

}  // namespace brenzo::core
