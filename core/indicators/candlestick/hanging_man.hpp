// Hanging man: the hammer's shape read bearishly; -1.0.
#pragma once

#include "core/indicators/candlestick/hammer.hpp"

namespace brenzo::core {

using HangingMan = CandlePattern<LongShadowRule<true, -1>>;
template <>
inline constexpr PatternKernel pattern_kernel<HangingMan> = &fast::Kernels::pattern_hanging_man;

}  // namespace brenzo::core
