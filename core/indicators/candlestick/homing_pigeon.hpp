// Homing pigeon: a black body inside the strictly longer black body of the bar
// before it (ends may coincide); +1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct HomingPigeonRule {
    static constexpr std::size_t span = 2;
    template <class V>
    V operator()(const BarsOf<V, 2>& b) const {
        const auto& [b1, b2] = b;
        return b1.o > b1.c && b2.c >= b1.c && b2.o > b2.c && b2.o <= b1.o &&
                       ties(b1, b2).above(b1.o - b1.c, b2.o - b2.c)
                   ? 1.0
                   : 0.0;
    }
};
using HomingPigeon = CandlePattern<HomingPigeonRule>;
template <>
inline constexpr PatternKernel pattern_kernel<HomingPigeon> = &fast::Kernels::pattern_homing_pigeon;

}  // namespace brenzo::core
