// Shooting star: the inverted hammer's shape read bearishly; -1.0.
#pragma once

#include "core/indicators/candlestick/hammer.hpp"

namespace brenzo::core {

using ShootingStar = CandlePattern<LongShadowRule<false, -1>>;
template <>
inline constexpr PatternKernel pattern_kernel<ShootingStar> = &fast::Kernels::pattern_shooting_star;

}  // namespace brenzo::core
