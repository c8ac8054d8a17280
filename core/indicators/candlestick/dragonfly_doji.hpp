// Dragonfly doji: a doji with almost no upper shadow and a lower shadow of at
// least half the range; +1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct DragonflyDojiRule {
    static constexpr std::size_t span = 1;
    template <class V>
    V operator()(const BarOf<V>& b) const {
        const V r = b.range();
        const auto t = b.ties();
        return b.doji(0.1) && t.at_most(b.upper_shadow(), r * 0.1) && t.at_least(b.lower_shadow(), r * 0.5) ? 1.0 : 0.0;
    }
};
using DragonflyDoji = CandlePattern<DragonflyDojiRule>;
template <>
inline constexpr PatternKernel pattern_kernel<DragonflyDoji> = &fast::Kernels::pattern_dragonfly_doji;

}  // namespace brenzo::core
