// Tristar: three dojis, the middle one's body gapping away from the first;
// -1.0 above (its body top also above the third's), +1.0 below (its body
// bottom also below the third's).
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct TristarRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        return first_of(!(b1.doji(0.1) && b2.doji(0.1) && b3.doji(0.1)), 0.0,
                        b2.bottom() > b1.top() && b2.top() > b3.top(), -1.0,
                        b2.top() < b1.bottom() && b2.bottom() < b3.bottom(), 1.0, 0.0);
    }
};
using Tristar = CandlePattern<TristarRule>;
template <>
inline constexpr PatternKernel pattern_kernel<Tristar> = &fast::Kernels::pattern_tristar;

}  // namespace brenzo::core
