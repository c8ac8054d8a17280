// Advance block: three rising white bars whose bodies shrink, the last with an
// upper shadow at least as long as the one before; -1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/three_soldiers_or_crows.hpp"

namespace brenzo::core {

struct AdvanceBlockRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        const auto t = ties_on_demand_inlined(b1, b2, b3);
        return run_of_three<true>(b1, b2, b3) && t.below(b2.c - b2.o, b1.c - b1.o) && t.below(b3.c - b3.o, b2.c - b2.o) &&
                       b3.h - b3.c > 0.0 && t.at_least(b3.h - b3.c, b2.h - b2.c)
                   ? -1.0
                   : 0.0;
    }
};
using AdvanceBlock = CandlePattern<AdvanceBlockRule>;
template <>
inline constexpr PatternKernel pattern_kernel<AdvanceBlock> = &fast::Kernels::pattern_advance_block;

}  // namespace brenzo::core
