// Identical three crows: three falling black bars, each opening at the close
// before it (within a relative tolerance); -1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct IdenticalThreeCrowsRule {
    static constexpr std::size_t span = 3;
    double tolerance = 0.001;  // open equal to the close before, relative to the price

    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        return b1.o > b1.c && b2.o > b2.c && b2.c > b3.c && b3.o > b3.c && b1.c > b2.c &&
                       within_tolerance(b2.o, b1.c, tolerance) && within_tolerance(b3.o, b2.c, tolerance)
                   ? -1.0
                   : 0.0;
    }
};
using IdenticalThreeCrows = CandlePattern<IdenticalThreeCrowsRule>;
template <>
inline constexpr PatternKernel pattern_kernel<IdenticalThreeCrows> = &fast::Kernels::pattern_identical_three_crows;

}  // namespace brenzo::core
