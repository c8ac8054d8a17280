// Morning star (+1.0) and evening star (-1.0): a bar, a star whose body lies
// wholly beyond the first close and is at most half of either neighbour's
// body, and a bar of the other colour closing more than 30% of the first body
// back past the first close.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct MorningEveningStarRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        const V star = 2.0 * b2.body_size();
        const V e = 0.3 * b1.body_size();
        const auto t = ties(b1, b2, b3);
        return first_of(b1.c - b1.o == 0.0 || b3.c - b3.o == 0.0, 0.0,
                        t.above(star, b1.body_size()) || t.above(star, b3.body_size()), 0.0,
                        t.above(b3.c, b1.c + e) && b3.c > b3.o && b1.o > b1.c && b1.c > b2.top(), 1.0,
                        b3.c < b3.o && b1.o < b1.c && b1.c < b2.bottom() && t.below(b3.c, b1.c - e), -1.0, 0.0);
    }
};
using MorningEveningStar = CandlePattern<MorningEveningStarRule>;
template <>
inline constexpr PatternKernel pattern_kernel<MorningEveningStar> = &fast::Kernels::pattern_morning_evening_star;

}  // namespace brenzo::core
