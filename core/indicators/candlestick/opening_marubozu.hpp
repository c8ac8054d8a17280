// Opening marubozu: a body of at least 70% of the range that opens at its
// extreme (within 5% of the range of the low when white, of the high when
// black); +1.0 white, -1.0 black.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

// A body of at least range × fraction; then +1.0 when the bar is white and
// its white_gap is at most range × limit, else -1.0 when it is black and its
// black_gap is. Shared by the marubozu shapes that test one end of the body.
template <class V>
[[gnu::always_inline]] inline V long_body_end_score(const BarOf<V>& b, double fraction, double limit, V white_gap, V black_gap) {
    const V r = b.range();
    const auto t = b.ties();
    return first_of(r <= 0.0 || t.below(b.body_size(), fraction * r), 0.0,
                    b.white() && t.at_most(white_gap, r * limit), 1.0, b.black() && t.at_most(black_gap, r * limit),
                    -1.0, 0.0);
}

struct OpeningMarubozuRule {
    static constexpr std::size_t span = 1;
    template <class V>
    V operator()(const BarOf<V>& b) const {
        return long_body_end_score(b, 0.7, 0.05, b.o - b.l, b.h - b.o);
    }
};
using OpeningMarubozu = CandlePattern<OpeningMarubozuRule>;
template <>
inline constexpr PatternKernel pattern_kernel<OpeningMarubozu> = &fast::Kernels::pattern_opening_marubozu;

}  // namespace brenzo::core
