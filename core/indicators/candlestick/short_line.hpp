// Short line: a candle whose range is below the mean range of the five before
// it and whose body fills at least half its own range; +1.0 white, -1.0
// otherwise.
#pragma once

#include "core/indicators/candlestick/long_line.hpp"

namespace brenzo::core {

using ShortLine = RangeContextPattern<LineRule<false>>;
template <>
inline constexpr PatternKernel pattern_kernel<ShortLine> = &fast::Kernels::pattern_short_line;

}  // namespace brenzo::core
