// Hammer: a non-zero body with an upper shadow of at most the body and a lower
// shadow of at least twice the body; +1.0. No trend is consulted.
#pragma once
#include <cstddef>

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

// The one-long-shadow shape of the hammer family: the short shadow at most one
// body, the long one at least two. LongLower picks the long lower shadow; the
// shape scores Answer.
template <bool LongLower, int Answer>
struct LongShadowRule {
    static constexpr std::size_t span = 1;
    template <class V>
    V operator()(const BarOf<V>& b) const {
        const V body = b.body_size();
        const V short_shadow = LongLower ? b.upper_shadow() : b.lower_shadow();
        const V long_shadow = LongLower ? b.lower_shadow() : b.upper_shadow();
        const auto t = b.ties();
        return first_of(b.range() <= 0.0 || b.body() == 0.0, 0.0,
                        t.at_most(short_shadow, body) && t.at_least(long_shadow, 2.0 * body),
                        static_cast<double>(Answer), 0.0);
    }
};
using Hammer = CandlePattern<LongShadowRule<true, 1>>;
template <>
inline constexpr PatternKernel pattern_kernel<Hammer> = &fast::Kernels::pattern_hammer;

}  // namespace brenzo::core
