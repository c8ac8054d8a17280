// Evening doji star: a long white bar, a doji whose body gaps above its close,
// and a black bar below the doji closing deep into the first body; -1.0.
#pragma once

#include "core/indicators/candlestick/doji_star_reversal.hpp"

namespace brenzo::core {

using EveningDojiStar = CandlePattern<DojiStarReversalRule<false>>;
template <>
inline constexpr PatternKernel pattern_kernel<EveningDojiStar> = &fast::Kernels::pattern_evening_doji_star;

}  // namespace brenzo::core
