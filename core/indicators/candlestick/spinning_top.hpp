// Spinning top: a small non-zero body with both shadows at least twice the
// body; +1.0 white, -1.0 black.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

struct SpinningTopRule {
    static constexpr std::size_t span = 1;
    double tolerance = 0.3;  // the largest body, as a fraction of the range

    template <class V>
    V operator()(const BarOf<V>& b) const {
        const V r = b.range();
        const V body = b.body_size();
        const auto t = b.ties();
        return first_of(r <= 0.0 || b.body() == 0.0 || t.above(body, r * tolerance) ||
                            t.below(b.upper_shadow(), 2.0 * body) || t.below(b.lower_shadow(), 2.0 * body),
                        0.0, b.colour());
    }
};
using SpinningTop = CandlePattern<SpinningTopRule>;
template <>
inline constexpr PatternKernel pattern_kernel<SpinningTop> = &fast::Kernels::pattern_spinning_top;

}  // namespace brenzo::core
