// High wave: both shadows at least 40% of the range, whatever the body; 1.0.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct HighWaveRule {
    static constexpr std::size_t span = 1;
    template <class V>
    V operator()(const BarOf<V>& b) const {
        const V r = b.range();
        const V bound = r * 0.4;
        const auto t = b.ties();
        return first_of(r <= 0.0, 0.0, t.at_least(b.upper_shadow(), bound) && t.at_least(b.lower_shadow(), bound),
                        1.0, 0.0);
    }
};
using HighWave = CandlePattern<HighWaveRule>;
template <>
inline constexpr PatternKernel pattern_kernel<HighWave> = &fast::Kernels::pattern_high_wave;

}  // namespace brenzo::core
