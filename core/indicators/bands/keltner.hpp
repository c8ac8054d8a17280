// Keltner channels: an exponential average of the close with lines a multiple
// of the average true range above and below it.
#pragma once
#include "core/indicators/bands/envelope.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

// create(ema_period, atr_period, multiplier)
using Keltner = Envelope<AtrAroundAverage<ExponentialAverage>, 2>;

}  // namespace brenzo::core
