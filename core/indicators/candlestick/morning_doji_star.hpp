// Morning doji star: a long black bar, a doji whose body gaps below its close,
// and a white bar above the doji closing deep into the first body; +1.0.
#pragma once

#include "core/indicators/candlestick/doji_star_reversal.hpp"

namespace brenzo::core {

using MorningDojiStar = CandlePattern<DojiStarReversalRule<true>>;
template <>
inline constexpr PatternKernel pattern_kernel<MorningDojiStar> = &fast::Kernels::pattern_morning_doji_star;

}  // namespace brenzo::core
