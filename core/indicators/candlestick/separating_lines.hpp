// Separating lines: two bars of opposite colour opening at the same level, the
// second a long bar opening at its own extreme; +1.0 white from its low after
// black, -1.0 black from its high after white.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct SeparatingLinesRule {
    static constexpr std::size_t span = 2;
    template <class V>
    [[gnu::always_inline]] V operator()(const BarsOf<V, 2>& b) const {
        const auto [b1, b2, r1, r2, t] = two_bars(b);
        return first_of(!(r2 > 0.0 && r1 > 0.0), 0.0,
                        !(t.at_most(magnitude(b2.o - b1.o), r1 * 0.05) && t.at_least(b2.body_size(), r2 * 0.5)), 0.0,
                        t.at_most(b2.o - b2.l, r2 * 0.05) && b2.c - b2.o > 0.0 && b1.o > b1.c, 1.0,
                        b2.c - b2.o < 0.0 && b1.o < b1.c && t.at_most(b2.h - b2.o, r2 * 0.05), -1.0, 0.0);
    }
};
using SeparatingLines = CandlePattern<SeparatingLinesRule>;
template <>
inline constexpr PatternKernel pattern_kernel<SeparatingLines> = &fast::Kernels::pattern_separating_lines;

}  // namespace brenzo::core
