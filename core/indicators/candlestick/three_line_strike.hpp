// Three-line strike: three bars of one colour, each opening inside the body
// before it and closing beyond the close before it, struck back by a bar of
// the other colour that opens beyond the third close and closes beyond the
// first open. Answers the run's sign: +1.0 after three white bars, -1.0 after
// three black ones.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/three_soldiers_or_crows.hpp"

namespace brenzo::core {

struct ThreeLineStrikeRule {
    static constexpr std::size_t span = 4;
    template <bool Up, class V>
    static auto struck(const BarsOf<V, 4>& b) {
        using D = Direction<Up>;
        const auto& [b1, b2, b3, b4] = b;
        return run_of_three<Up>(b1, b2, b3) && D::beyond(b1.o, b4.c) && D::beyond(b4.o, b4.c) &&
               D::beyond(b4.o, b3.c);
    }
    template <class V>
    [[gnu::always_inline]] V operator()(const BarsOf<V, 4>& b) const {
        return first_of(struck<true>(b), 1.0, struck<false>(b), -1.0, 0.0);
    }
};
using ThreeLineStrike = CandlePattern<ThreeLineStrikeRule>;
template <>
inline constexpr PatternKernel pattern_kernel<ThreeLineStrike> = &fast::Kernels::pattern_three_line_strike;

}  // namespace brenzo::core
