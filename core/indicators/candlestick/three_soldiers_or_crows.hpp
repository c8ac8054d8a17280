// Three white soldiers (+1.0) or three black crows (-1.0): three bars of one
// colour, each opening inside the body before it (ends included) and closing
// beyond the close before it.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

// Three bars of the direction's colour, each opening inside the body before it
// (ends included) and closing strictly beyond the close before it. Shared with
// AdvanceBlock and ThreeLineStrike.
template <bool Up, class V>
[[gnu::always_inline]] inline auto run_of_three(const BarOf<V>& b1, const BarOf<V>& b2, const BarOf<V>& b3) {
    using D = Direction<Up>;
    return D::reaches(b2.c, b3.o) && D::reaches(b3.o, b2.o) && D::reaches(b1.c, b2.o) && D::reaches(b2.o, b1.o) &&
           D::beyond(b3.c, b2.c) && D::beyond(b2.c, b1.c) && D::beyond(b3.c, b3.o) && D::beyond(b1.c, b1.o) &&
           D::beyond(b2.c, b2.o);
}

struct ThreeSoldiersOrCrowsRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        return first_of(run_of_three<true>(b1, b2, b3), 1.0, run_of_three<false>(b1, b2, b3), -1.0, 0.0);
    }
};
using ThreeSoldiersOrCrows = CandlePattern<ThreeSoldiersOrCrowsRule>;
template <>
inline constexpr PatternKernel pattern_kernel<ThreeSoldiersOrCrows> = &fast::Kernels::pattern_three_soldiers_or_crows;

}  // namespace brenzo::core
