// High wave: both shadows at least 40% of the range, whatever the body; 1.0.
#pragma once
#include <cstddef>

#include "core/indicators/pattern_frame.hpp"

namespace brenzo::core {

struct HighWaveRule {
    static constexpr std::size_t span = 1;
    double operator()(const Bar& b) const {
        const double r = b.range();
        if (r <= 0.0) return 0.0;
        const double bound = r * 0.4;
        return b.upper_shadow() >= bound && b.lower_shadow() >= bound ? 1.0 : 0.0;
    }
};
using HighWave = CandlePattern<HighWaveRule>;

}  // namespace brenzo::core
