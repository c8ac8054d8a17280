// Three outside up (+1.0) or down (-1.0): an engulfing pair (a body covering
// the strictly shorter body before it, in the other colour) confirmed by a
// third bar of the engulfing colour closing beyond the engulfing close.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct ThreeOutsideRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        return first_of(b1.c - b1.o == 0.0 || ties_on_demand(b1, b2).at_least(b1.body_size(), b2.body_size()), 0.0,
                        b3.c > b2.c && b3.c > b3.o && b2.c >= b1.o && b1.c >= b2.o && b1.o > b1.c && b2.c > b2.o, 1.0,
                        b3.c < b2.c && b3.c < b3.o && b1.o >= b2.c && b2.o >= b1.c && b1.c > b1.o && b2.o > b2.c,
                        -1.0, 0.0);
    }
};
using ThreeOutside = CandlePattern<ThreeOutsideRule>;
template <>
inline constexpr PatternKernel pattern_kernel<ThreeOutside> = &fast::Kernels::pattern_three_outside;

}  // namespace brenzo::core
