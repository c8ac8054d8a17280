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
        const auto t = ties_on_demand(b1, b2, b3);
        // Bars 1 and 3 of the two colours around the star, the prices' own
        // compares, first: a step rarely gets past them (either makes both
        // bodies non-zero).
        const auto up = b3.c > b3.o && b1.o > b1.c && b1.c > b2.top();
        const auto down = b3.c < b3.o && b1.o < b1.c && b1.c < b2.bottom();
        return first_of(!(up || down) || t.above(star, b1.body_size()) || t.above(star, b3.body_size()), 0.0,
                        up && t.above(b3.c, b1.c + e), 1.0, down && t.below(b3.c, b1.c - e), -1.0, 0.0);
    }
};
using MorningEveningStar = CandlePattern<MorningEveningStarRule>;
template <>
inline constexpr PatternKernel pattern_kernel<MorningEveningStar> = &fast::Kernels::pattern_morning_evening_star;

}  // namespace brenzo::core
