// Inverted hammer: a non-zero body with a lower shadow of at most the body and
// an upper shadow of at least twice the body; +1.0.
#pragma once

#include "core/indicators/candlestick/hammer.hpp"

namespace brenzo::core {

using InvertedHammer = CandlePattern<LongShadowRule<false, 1>>;
template <>
inline constexpr PatternKernel pattern_kernel<InvertedHammer> = &fast::Kernels::pattern_inverted_hammer;

}  // namespace brenzo::core
