// Long against short position size: long / short, 0.0 without short size.
#pragma once
#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct LongShortRatio : QuantityRatio<LongShortRatio> {};

}  // namespace brenzo::core
