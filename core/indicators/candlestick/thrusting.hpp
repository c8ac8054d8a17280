// Thrusting line: after a long black bar, a white bar opening below its low
// closes more than a tenth of the first body into it, but below its middle;
// -1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/on_neck.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct ThrustingRule {
    static constexpr std::size_t span = 2;
    template <class V>
    V operator()(const BarsOf<V, 2>& b) const {
        const auto& [b1, b2] = b;
        const auto t = ties_on_demand(b1, b2);
        return neck_line_setup(b1, b2) && t.above(b2.c, neck_line_bound(b1)) && t.below(b2.c, midpoint(b1.o, b1.c))
                   ? -1.0
                   : 0.0;
    }
};
using Thrusting = CandlePattern<ThrustingRule>;
template <>
inline constexpr PatternKernel pattern_kernel<Thrusting> = &fast::Kernels::pattern_thrusting;

}  // namespace brenzo::core
