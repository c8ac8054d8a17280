// Doji star: a body of at least half the range, then a doji whose body lies
// wholly beyond the first close; +1.0 after a black bar, -1.0 after a white
// one.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct DojiStarRule {
    static constexpr std::size_t span = 2;
    template <class V>
    V operator()(const BarsOf<V, 2>& b) const {
        const auto [b1, b2, r1, r2, t] = two_bars(b);
        return first_of(r2 <= 0.0 || r1 <= 0.0 || t.below(b1.body_size(), r1 * 0.5) || t.above(b2.body_size(), r2 * 0.1),
                        0.0,
                        b1.c > b2.top() && b1.c - b1.o < 0.0, 1.0,
                        b1.c < b2.bottom() && b1.c - b1.o > 0.0, -1.0, 0.0);
    }
};
using DojiStar = CandlePattern<DojiStarRule>;
template <>
inline constexpr PatternKernel pattern_kernel<DojiStar> = &fast::Kernels::pattern_doji_star;

}  // namespace brenzo::core
