// Falling three methods: a long black bar, three small white bars with rising
// closes whose bodies reach into its high-low range, then a long black bar
// opening below bar 4's close and closing below bar 1's close; -1.0.
#pragma once

#include "core/indicators/candlestick/rising_three_methods.hpp"

namespace brenzo::core {

using FallingThreeMethods = CandlePattern<ThreeMethodsRule<false>>;
template <>
inline constexpr PatternKernel pattern_kernel<FallingThreeMethods> = &fast::Kernels::pattern_falling_three_methods;

}  // namespace brenzo::core
