// Unique three river: a long black bar, a black harami bar making a new low,
// then a small white bar whose high stays at or below the second close; +1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct UniqueThreeRiverRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        const auto t = ties_on_demand(b1, b3);
        // The prices' own compares first: a step rarely gets past them.
        return b1.c < b1.o && b2.c < b2.o && b3.o < b3.c && b2.o <= b1.o && b2.c >= b1.c && b2.l < b1.l &&
                       b3.h <= b2.c && t.at_most(b1.range() * 0.5, b1.o - b1.c) &&
                       t.at_most(b3.c - b3.o, b3.range() * 0.3)
                   ? 1.0
                   : 0.0;
    }
};
using UniqueThreeRiver = CandlePattern<UniqueThreeRiverRule>;
template <>
inline constexpr PatternKernel pattern_kernel<UniqueThreeRiver> = &fast::Kernels::pattern_unique_three_river;

}  // namespace brenzo::core
