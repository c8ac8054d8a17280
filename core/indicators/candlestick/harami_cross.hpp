// Harami cross: a doji of any colour inside the body of a bar that is no doji
// (ends included); +1.0 after a black bar, -1.0 otherwise.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct HaramiCrossRule {
    static constexpr std::size_t span = 2;
    template <class V>
    V operator()(const BarsOf<V, 2>& b) const {
        const auto& [b1, b2] = b;
        const V bottom = b1.bottom(), top = b1.top();
        return first_of(b1.doji(0.1) || !b2.doji(0.1), 0.0,
                        !(b2.c >= bottom && b2.o >= bottom && b2.o <= top && b2.c <= top), 0.0,
                        b1.o > b1.c, 1.0, -1.0);
    }
};
using HaramiCross = CandlePattern<HaramiCrossRule>;
template <>
inline constexpr PatternKernel pattern_kernel<HaramiCross> = &fast::Kernels::pattern_harami_cross;

}  // namespace brenzo::core
