// Stick sandwich: a black bar, a white bar trading wholly above the first
// close, then a black bar closing where the first one closed (within a tenth
// of the first range); +1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct StickSandwichRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        return b1.c < b1.o && b2.o < b2.c && b3.c < b3.o && b1.c < b2.l &&
                       ties(b1, b3).at_most(magnitude(b3.c - b1.c), b1.range() * 0.1)
                   ? 1.0
                   : 0.0;
    }
};
using StickSandwich = CandlePattern<StickSandwichRule>;
template <>
inline constexpr PatternKernel pattern_kernel<StickSandwich> = &fast::Kernels::pattern_stick_sandwich;

}  // namespace brenzo::core
