// Modified hikkake: two nested inside bars, then a breakout out of the second;
// the first inside bar must have closed in the fifth of its range on the
// breakout's side. +1.0 downward, -1.0 upward.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/hikkake.hpp"

namespace brenzo::core {

struct HikkakeModifiedRule {
    static constexpr std::size_t span = 4;
    template <class V>
    [[gnu::always_inline]] V operator()(const BarsOf<V, 4>& b) const {
        const auto& [b1, b2, b3, b4] = b;
        const V d = (b2.h - b2.l) * 0.2;
        const V s = breakout(b3, b4);
        const auto t = b2.ties();
        return first_of(!inside_bar(b1, b2) || !inside_bar(b2, b3), 0.0, s > 0.0 && t.at_most(b2.c, b2.l + d), 1.0,
                        s < 0.0 && t.at_most(b2.h - d, b2.c), -1.0, 0.0);
    }
};
using HikkakeModified = CandlePattern<HikkakeModifiedRule>;
template <>
inline constexpr PatternKernel pattern_kernel<HikkakeModified> = &fast::Kernels::pattern_hikkake_modified;

}  // namespace brenzo::core
