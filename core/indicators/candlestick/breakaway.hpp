// Breakaway: a bar, a bar of its colour gapping away from its close, two more
// bars stepping further (falling or rising highs and lows), then a bar of the
// other colour closing inside the gap; +1.0 after a black run, -1.0 after a
// white one.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct BreakawayRule {
    static constexpr std::size_t span = 5;
    template <class V>
    V operator()(const BarsOf<V, 5>& b) const {
        const auto& [b1, b2, b3, b4, b5] = b;
        return first_of(b1.o > b1.c && b2.o > b2.c && b1.c > b2.o && b2.h > b3.h && b3.h > b4.h && b2.l > b3.l &&
                            b3.l > b4.l && b4.o > b4.c && b5.c > b5.o && b5.c > b2.o && b1.c > b5.c,
                        1.0,
                        b1.c > b1.o && b2.c > b2.o && b2.o > b1.c && b3.h > b2.h && b4.h > b3.h && b3.l > b2.l &&
                            b4.l > b3.l && b4.c > b4.o && b5.o > b5.c && b2.o > b5.c && b5.c > b1.c,
                        -1.0, 0.0);
    }
};
using Breakaway = CandlePattern<BreakawayRule>;
template <>
inline constexpr PatternKernel pattern_kernel<Breakaway> = &fast::Kernels::pattern_breakaway;

}  // namespace brenzo::core
