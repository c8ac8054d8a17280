// Tower top (-1.0) and tower bottom (+1.0): a long bar, a small bar, and a
// long bar of the other colour; long is a body of at least half the range,
// small at most 0.3 of it (or no range at all).
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct TowerTopBottomRule {
    static constexpr std::size_t span = 3;
    // A ratio that is not a number (an overflowed range) is never long and
    // never small.
    template <class V>
    static auto long_bar(const BarOf<V>& x) {
        const V r = x.h - x.l;
        return r > 0.0 && x.ties().share_at_least(magnitude(x.c - x.o), r, 0.5);
    }
    template <class V>
    static auto small_bar(const BarOf<V>& x) {
        const V r = x.h - x.l;
        return !(r > 0.0) || x.ties().share_at_most(magnitude(x.c - x.o), r, 0.3);
    }

    template <class V>
    [[gnu::always_inline]] V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        return first_of(!long_bar(b1) || !small_bar(b2) || !long_bar(b3), 0.0, b1.c > b1.o,
                        first_of(b3.c > b3.o, 0.0, -1.0), b3.c > b3.o, 1.0, 0.0);
    }
};
using TowerTopBottom = CandlePattern<TowerTopBottomRule>;
template <>
inline constexpr PatternKernel pattern_kernel<TowerTopBottom> = &fast::Kernels::pattern_tower_top_bottom;

}  // namespace brenzo::core
