// Hanging man: the hammer's shape read bearishly; -1.0.
#pragma once

#include "core/indicators/candlestick/hammer.hpp"

namespace brenzo::core {

using HangingMan = CandlePattern<LongShadowRule<true, -1>>;

}  // namespace brenzo::core
