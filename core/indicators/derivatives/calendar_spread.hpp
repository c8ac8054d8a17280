// The spread of a futures price over the mark price: (futures - mark) / mark.
#pragma once
#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct CalendarSpread : PriceBasis<CalendarSpread> {};

}  // namespace brenzo::core
