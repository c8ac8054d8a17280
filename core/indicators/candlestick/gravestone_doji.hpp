// Gravestone doji: a doji with almost no lower shadow and an upper shadow of
// at least half the range; -1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct GravestoneDojiRule {
    static constexpr std::size_t span = 1;
    template <class V>
    V operator()(const BarOf<V>& b) const {
        const V r = b.range();
        const auto t = b.ties();
        return b.doji(0.1) && t.at_most(b.lower_shadow(), r * 0.1) && t.at_least(b.upper_shadow(), r * 0.5) ? -1.0 : 0.0;
    }
};
using GravestoneDoji = CandlePattern<GravestoneDojiRule>;
template <>
inline constexpr PatternKernel pattern_kernel<GravestoneDoji> = &fast::Kernels::pattern_gravestone_doji;

}  // namespace brenzo::core
