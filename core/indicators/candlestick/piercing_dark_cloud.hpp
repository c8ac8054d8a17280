// Piercing line (+1.0): a white bar opening below the low of a black bar and
// closing above the middle of its body but below its open. Dark cloud cover
// (-1.0): the mirror image above a white bar.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct PiercingDarkCloudRule {
    static constexpr std::size_t span = 2;
    template <class V>
    V operator()(const BarsOf<V, 2>& b) const {
        const auto& [b1, b2] = b;
        const V mid1 = midpoint(b1.o, b1.c);
        const auto t = ties_on_demand(b1, b2);
        return first_of(b2.o < b1.l && b2.c > b2.o && b1.o > b1.c && b2.c < b1.o && t.above(b2.c, mid1), 1.0,
                        b2.o > b1.h && b2.o > b2.c && b1.c > b1.o && b2.c > b1.o && t.below(b2.c, mid1), -1.0, 0.0);
    }
};
using PiercingDarkCloud = CandlePattern<PiercingDarkCloudRule>;
template <>
inline constexpr PatternKernel pattern_kernel<PiercingDarkCloud> = &fast::Kernels::pattern_piercing_dark_cloud;

}  // namespace brenzo::core
