// Long-legged doji: a doji with both shadows at least 30% of the range; 1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

// Both shadows of a doji at least 30% of the range (shared with RickshawMan).
template <class V>
[[gnu::always_inline]] inline auto long_legged(const BarOf<V>& b) {
    const V r = b.range();
    const auto t = b.ties();
    return b.doji(0.1) && t.at_least(b.upper_shadow(), r * 0.3) && t.at_least(b.lower_shadow(), r * 0.3);
}

struct LongLeggedDojiRule {
    static constexpr std::size_t span = 1;
    template <class V>
    V operator()(const BarOf<V>& b) const {
        return long_legged(b) ? 1.0 : 0.0;
    }
};
using LongLeggedDoji = CandlePattern<LongLeggedDojiRule>;
template <>
inline constexpr PatternKernel pattern_kernel<LongLeggedDoji> = &fast::Kernels::pattern_long_legged_doji;

}  // namespace brenzo::core
