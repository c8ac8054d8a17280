// Engulfing: a body that covers the strictly shorter body of the bar before
// it, in the other colour (ends may coincide); +1.0 white after black, -1.0
// black after white.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct EngulfingRule {
    static constexpr std::size_t span = 2;
    template <class V>
    V operator()(const BarsOf<V, 2>& b) const {
        const auto& [b1, b2] = b;
        return first_of(b1.c - b1.o == 0.0 || ties_on_demand(b1, b2).at_least(b1.body_size(), b2.body_size()), 0.0,
                        b2.c >= b1.o && b2.o <= b1.c && b2.c > b2.o && b1.o > b1.c, 1.0,
                        b2.c < b2.o && b2.c <= b1.o && b1.o < b1.c && b1.c <= b2.o, -1.0, 0.0);
    }
};
using Engulfing = CandlePattern<EngulfingRule>;
template <>
inline constexpr PatternKernel pattern_kernel<Engulfing> = &fast::Kernels::pattern_engulfing;

}  // namespace brenzo::core
