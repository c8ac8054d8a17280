// Aggressive buy against aggressive sell volume: buy / sell, 0.0 without sell volume.
#pragma once
#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct TakerBuySellRatio : QuantityRatio<TakerBuySellRatio> {};

}  // namespace brenzo::core
