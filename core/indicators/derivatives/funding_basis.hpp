// The basis of the mark price over the index price: (mark - index) / index.
#pragma once
#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct FundingBasis : PriceBasis<FundingBasis> {};

}  // namespace brenzo::core
