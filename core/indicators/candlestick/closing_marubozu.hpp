// Closing marubozu: a body of at least 70% of the range that closes at its
// extreme (within 5% of the range of the high when white, of the low when
// black); +1.0 white, -1.0 black.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/opening_marubozu.hpp"

namespace brenzo::core {

struct ClosingMarubozuRule {
    static constexpr std::size_t span = 1;
    template <class V>
    V operator()(const BarOf<V>& b) const {
        return long_body_end_score(b, 0.7, 0.05, b.h - b.c, b.c - b.l);
    }
};
using ClosingMarubozu = CandlePattern<ClosingMarubozuRule>;
template <>
inline constexpr PatternKernel pattern_kernel<ClosingMarubozu> = &fast::Kernels::pattern_closing_marubozu;

}  // namespace brenzo::core
