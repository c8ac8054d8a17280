// Abandoned baby: a doji whose whole range gaps away from the bars on both
// sides; +1.0 after a black bar and before a white one, -1.0 the mirror.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct AbandonedBabyRule {
    static constexpr std::size_t span = 3;
    double tolerance = 0.001;  // the doji's open and close equal relative to the price

    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        return first_of(!within_tolerance(b2.o, b2.c, tolerance), 0.0,
                        b1.o > b1.c && b1.l > b2.h && b3.c > b3.o && b3.l > b2.h, 1.0,
                        b1.c > b1.o && b2.l > b1.h && b3.o > b3.c && b2.l > b3.h, -1.0, 0.0);
    }
};
using AbandonedBaby = CandlePattern<AbandonedBabyRule>;
template <>
inline constexpr PatternKernel pattern_kernel<AbandonedBaby> = &fast::Kernels::pattern_abandoned_baby;

}  // namespace brenzo::core
