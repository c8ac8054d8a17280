// The premium of the perpetual's mark price over the index price: (mark - index) / index.
#pragma once
#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct PerpetualPremiumIndex : PriceBasis<PerpetualPremiumIndex> {};

}  // namespace brenzo::core
