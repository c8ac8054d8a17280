// StarcBands: ATR bands around a simple mean.
#pragma once
#include "core/indicators/envelope.hpp"
#include "core/indicators/sma.hpp"

namespace brenzo::core {

// create(sma_period, atr_period, multiplier)
using StarcBands = Envelope<AtrAroundAverage<RunningMean>, 2>;

}  // namespace brenzo::core
