// Tweezer: two bars with equal lows (+1.0, tested first) or equal highs
// (-1.0), equal within a band of the larger price magnitude.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct TweezerRule {
    static constexpr std::size_t span = 2;
    double tolerance = 0.001;  // the band, as a fraction of the larger magnitude

    template <class V>
    V operator()(const BarsOf<V, 2>& b) const {
        const auto& [b1, b2] = b;
        return first_of(within_tolerance(b2.l, b1.l, tolerance), 1.0, within_tolerance(b2.h, b1.h, tolerance), -1.0,
                        0.0);
    }
};
using Tweezer = CandlePattern<TweezerRule>;
template <>
inline constexpr PatternKernel pattern_kernel<Tweezer> = &fast::Kernels::pattern_tweezer;

}  // namespace brenzo::core
