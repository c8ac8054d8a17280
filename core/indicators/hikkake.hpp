// Hikkake: an inside bar, then a breakout bar; +1.0 when it breaks downward
// (lower high and lower low), -1.0 when it breaks upward.
#pragma once
#include <cstddef>

#include "core/indicators/pattern_frame.hpp"

namespace brenzo::core {

// Bar `in` lies strictly inside bar `out` (shared high or low is not inside).
inline bool inside_bar(const Bar& out, const Bar& in) { return out.h > in.h && in.l > out.l; }
// Bar `next` breaks downward (+1.0) or upward (-1.0) out of `from`, else 0.0.
inline double breakout(const Bar& from, const Bar& next) {
    if (from.h > next.h && from.l > next.l) return 1.0;
    if (next.h > from.h && next.l > from.l) return -1.0;
    return 0.0;
}

struct HikkakeRule {
    static constexpr std::size_t span = 3;
    double operator()(const Bars<3>& b) const {
        const auto& [b1, b2, b3] = b;
        return inside_bar(b1, b2) ? breakout(b2, b3) : 0.0;
    }
};
using Hikkake = CandlePattern<HikkakeRule>;

}  // namespace brenzo::core
