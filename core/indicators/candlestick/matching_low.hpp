// Matching low: two black bars closing at the same level (within 5% of the
// mean range); +1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct MatchingLowRule {
    static constexpr std::size_t span = 2;
    template <class V>
    V operator()(const BarsOf<V, 2>& b) const {
        const auto& [b1, b2] = b;
        const V m = midpoint(b2.range(), b1.range());
        return first_of(!(b1.o > b1.c && b2.o > b2.c), 0.0, ties(b1, b2).at_most(magnitude(b2.c - b1.c), m * 0.05),
                        1.0, 0.0);
    }
};
using MatchingLow = CandlePattern<MatchingLowRule>;
template <>
inline constexpr PatternKernel pattern_kernel<MatchingLow> = &fast::Kernels::pattern_matching_low;

}  // namespace brenzo::core
