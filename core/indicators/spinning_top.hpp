// Spinning top: a small non-zero body with both shadows at least twice the
// body; +1.0 white, -1.0 black.
#pragma once
#include <cstddef>

#include "core/indicators/pattern_frame.hpp"

namespace brenzo::core {

struct SpinningTopRule {
    static constexpr std::size_t span = 1;
    double tolerance = 0.3;  // the largest body, as a fraction of the range

    double operator()(const Bar& b) const {
        const double r = b.range();
        if (r <= 0.0 || b.body() == 0.0) return 0.0;
        const double body = b.body_size();
        if (body > r * tolerance) return 0.0;
        if (b.upper_shadow() < 2.0 * body || b.lower_shadow() < 2.0 * body) return 0.0;
        return b.colour();
    }
};
using SpinningTop = CandlePattern<SpinningTopRule>;

}  // namespace brenzo::core
