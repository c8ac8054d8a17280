// Hikkake: an inside bar, then a breakout bar; +1.0 when it breaks downward
// (lower high and lower low), -1.0 when it breaks upward.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

// Bar `in` lies strictly inside bar `out` (shared high or low is not inside).
template <class V>
[[gnu::always_inline]] inline auto inside_bar(const BarOf<V>& out, const BarOf<V>& in) {
    return out.h > in.h && in.l > out.l;
}
// Bar `next` breaks downward (+1.0) or upward (-1.0) out of `from`, else 0.0.
template <class V>
[[gnu::always_inline]] inline V breakout(const BarOf<V>& from, const BarOf<V>& next) {
    return first_of(from.h > next.h && from.l > next.l, 1.0, next.h > from.h && next.l > from.l, -1.0, 0.0);
}

struct HikkakeRule {
    static constexpr std::size_t span = 3;
    template <class V>
    V operator()(const BarsOf<V, 3>& b) const {
        const auto& [b1, b2, b3] = b;
        return inside_bar(b1, b2) ? breakout(b2, b3) : 0.0;
    }
};
using Hikkake = CandlePattern<HikkakeRule>;
template <>
inline constexpr PatternKernel pattern_kernel<Hikkake> = &fast::Kernels::pattern_hikkake;

}  // namespace brenzo::core
