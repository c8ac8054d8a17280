// Belt hold: a body of at least half the range that opens at its extreme (at
// the low when white, at the high when black, within the tolerance); +1.0
// white, -1.0 black.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/opening_marubozu.hpp"

namespace brenzo::core {

struct BeltHoldRule {
    static constexpr std::size_t span = 1;
    double tolerance = 0.05;  // the largest shadow beyond the open, as a fraction of the range

    template <class V>
    V operator()(const BarOf<V>& b) const {
        return long_body_end_score(b, 0.5, tolerance, b.o - b.l, b.h - b.o);
    }
};
using BeltHold = CandlePattern<BeltHoldRule>;
template <>
inline constexpr PatternKernel pattern_kernel<BeltHold> = &fast::Kernels::pattern_belt_hold;

}  // namespace brenzo::core
