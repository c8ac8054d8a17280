// Opening marubozu: a body of at least 70% of the range that opens at its
// extreme (within 5% of the range of the low when white, of the high when
// black); +1.0 white, -1.0 black.
#pragma once
#include <cstddef>

#include "core/indicators/pattern_frame.hpp"

namespace brenzo::core {

// A body of at least range × fraction; then +1.0 when the bar is white and
// its white_gap is at most range × limit, else -1.0 when it is black and its
// black_gap is. Shared by the marubozu shapes that test one end of the body.
inline double long_body_end_score(const Bar& b, double fraction, double limit, double white_gap,
                                  double black_gap) {
    const double r = b.range();
    if (r <= 0.0 || fraction * r > b.body_size()) return 0.0;
    if (b.white() && white_gap <= r * limit) return 1.0;
    if (b.black() && black_gap <= r * limit) return -1.0;
    return 0.0;
}

struct OpeningMarubozuRule {
    static constexpr std::size_t span = 1;
    double operator()(const Bar& b) const { return long_body_end_score(b, 0.7, 0.05, b.o - b.l, b.h - b.o); }
};
using OpeningMarubozu = CandlePattern<OpeningMarubozuRule>;

}  // namespace brenzo::core
