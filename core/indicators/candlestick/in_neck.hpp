// In-neck line: after a long black bar, a white bar opening below its low
// closes at the first close or at most a tenth of the first body above it;
// -1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/on_neck.hpp"

namespace brenzo::core {

struct InNeckRule {
    static constexpr std::size_t span = 2;
    template <class V>
    V operator()(const BarsOf<V, 2>& b) const {
        const auto& [b1, b2] = b;
        return neck_line_setup(b1, b2) && b2.c >= b1.c && ties_on_demand(b1, b2).at_most(b2.c, neck_line_bound(b1)) ? -1.0
                                                                                                          : 0.0;
    }
};
using InNeck = CandlePattern<InNeckRule>;
template <>
inline constexpr PatternKernel pattern_kernel<InNeck> = &fast::Kernels::pattern_in_neck;

}  // namespace brenzo::core
