// Kicking: two bars of opposite colour, each almost all body, with a gap
// between their whole ranges; the second bar's colour: +1.0 white, -1.0
// black.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

// Both bars have a positive range and a body of at least 95% of it.
template <class V>
[[gnu::always_inline]] inline auto kicking_bodies(const BarOf<V>& b1, const BarOf<V>& b2) {
    const V r1 = b1.range(), r2 = b2.range();
    const auto t = ties(b1, b2);
    return r1 > 0.0 && t.at_least(b1.body_size(), r1 * 0.95) && r2 > 0.0 && t.at_least(b2.body_size(), r2 * 0.95);
}

struct KickingRule {
    static constexpr std::size_t span = 2;
    template <class V>
    V operator()(const BarsOf<V, 2>& b) const {
        const auto& [b1, b2] = b;
        // The colours and the gap first: a step rarely gets past them.
        const auto up = b1.o > b1.c && b2.c > b2.o && b2.l > b1.h, down = b1.c > b1.o && b2.o > b2.c && b2.h < b1.l;
        return first_of(!(up || down) || !kicking_bodies(b1, b2), 0.0, up, 1.0, -1.0);
    }
};
using Kicking = CandlePattern<KickingRule>;
template <>
inline constexpr PatternKernel pattern_kernel<Kicking> = &fast::Kernels::pattern_kicking;

}  // namespace brenzo::core
