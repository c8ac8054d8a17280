// Kicking by length: the kicking shape signed by the colour of the longer body
// (white +1.0, black -1.0), the first bar's colour on equal bodies.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/kicking.hpp"

namespace brenzo::core {

struct KickingByLengthRule {
    static constexpr std::size_t span = 2;
    template <class V>
    [[gnu::always_inline]] V operator()(const BarsOf<V, 2>& b) const {
        const auto& [b1, b2] = b;
        const V s1 = b1.body_size(), s2 = b2.body_size();
        const auto first_longer = ties_on_demand(b1, b2).at_least(s1, s2);
        return first_of(!kicking_bodies(b1, b2), 0.0,
                        b2.c - b2.o > 0.0 && b1.c - b1.o < 0.0,
                        first_of(!(b2.l > b1.h), 0.0, first_longer, -1.0, 1.0),
                        b1.c - b1.o > 0.0 && b2.c - b2.o < 0.0 && b2.h < b1.l, first_of(first_longer, 1.0, -1.0), 0.0);
    }
};
using KickingByLength = CandlePattern<KickingByLengthRule>;
template <>
inline constexpr PatternKernel pattern_kernel<KickingByLength> = &fast::Kernels::pattern_kicking_by_length;

}  // namespace brenzo::core
