// StarcBands: ATR bands around a simple mean.
#pragma once
#include "core/blocks/running_mean.hpp"
#include "core/indicators/bands/envelope.hpp"

namespace brenzo::core {

// create(sma_period, atr_period, multiplier)
using StarcBands = Envelope<AtrAroundAverage<RunningMean>, 2>;

}  // namespace brenzo::core
