// Long line: a candle whose range exceeds the mean range of the five before it
// and whose body fills at least half its own range; +1.0 white, -1.0 otherwise.
#pragma once

#include "core/indicators/candlestick/pattern_frame.hpp"

namespace brenzo::core {

// A line against the mean range: Longer picks a range above (true) or below
// (false) the mean, both strict; the body must be at least half the range.
template <bool Longer>
struct LineRule {
    template <class V, class Ties>
    V operator()(const BarOf<V>& b, V mean, const Ties& t) const {
        const V r = b.range();
        // One test, so that one row tests the body only for a range of its kind.
        const auto found = (Longer ? t.above(r, mean) : t.below(r, mean)) && t.at_least(b.body_size(), r * 0.5);
        // One row takes its colour only where the test holds.
        if constexpr (std::is_same_v<V, double>) return found ? b.colour() : 0.0;
        else return first_of(!found, 0.0, b.colour());
    }
};
using LongLine = RangeContextPattern<LineRule<true>>;
template <>
inline constexpr PatternKernel pattern_kernel<LongLine> = &fast::Kernels::pattern_long_line;

}  // namespace brenzo::core
