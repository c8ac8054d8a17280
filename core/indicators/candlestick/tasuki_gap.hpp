// Tasuki gap: two bars of one colour with a body gap between them, then a bar
// of the other colour opening inside bar 2's body and closing inside the gap
// without filling it; +1.0 upward, -1.0 downward. Bar 1's colour picks the
// test.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct TasukiGapRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        return first_of(b1.c > b1.o,
                        first_of(b2.c > b2.o && b2.o > b1.c && b3.c < b3.o && b3.o > b2.o && b3.o < b2.c &&
                                     b3.c > b1.c && b3.c < b2.o,
                                 1.0, 0.0),
                        b1.c < b1.o && b2.c < b2.o && b2.o < b1.c && b3.c > b3.o && b3.o < b2.o && b3.o > b2.c &&
                            b3.c < b1.c && b3.c > b2.o,
                        -1.0, 0.0);
    }
};
using TasukiGap = CandlePattern<TasukiGapRule>;
template <>
inline constexpr PatternKernel pattern_kernel<TasukiGap> = &fast::Kernels::pattern_tasuki_gap;

}  // namespace brenzo::core
