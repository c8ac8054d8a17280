// Marubozu: a candle with at most a small shadow at either end of its body;
// +1.0 white, -1.0 black.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct MarubozuRule {
    static constexpr std::size_t span = 1;
    double tolerance = 0.05;  // the largest shadow, as a fraction of the range

    template <class V>
    V operator()(const BarOf<V>& b) const {
        const V r = b.range();
        const auto t = b.ties();
        return first_of(r <= 0.0 || b.body() == 0.0, 0.0,
                        t.below(r * tolerance, b.upper_shadow()) || t.below(r * tolerance, b.lower_shadow()), 0.0,
                        b.colour());
    }
};
using Marubozu = CandlePattern<MarubozuRule>;
template <>
inline constexpr PatternKernel pattern_kernel<Marubozu> = &fast::Kernels::pattern_marubozu;

}  // namespace brenzo::core
