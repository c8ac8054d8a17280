// Rickshaw man: a long-legged doji whose body sits in the middle fifth of the
// range (body position 0.4 to 0.6, both included); 1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/long_legged_doji.hpp"

namespace brenzo::core {

struct RickshawManRule {
    static constexpr std::size_t span = 1;
    template <class V>
    V operator()(const BarOf<V>& b) const {
        // The body position, (midpoint - low) / range, within [0.4, 0.6].
        const auto t = b.ties();
        const V lift = midpoint(b.o, b.c) - b.l, r = b.range();
        return first_of(!long_legged(b), 0.0, t.share_at_least(lift, r, 0.4) && t.share_at_most(lift, r, 0.6), 1.0,
                        0.0);
    }
};
using RickshawMan = CandlePattern<RickshawManRule>;
template <>
inline constexpr PatternKernel pattern_kernel<RickshawMan> = &fast::Kernels::pattern_rickshaw_man;

}  // namespace brenzo::core
