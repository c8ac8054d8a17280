// The basis of a futures price over the index price: (futures - index) / index.
#pragma once
#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct TermStructureBasis : PriceBasis<TermStructureBasis> {};

}  // namespace brenzo::core
