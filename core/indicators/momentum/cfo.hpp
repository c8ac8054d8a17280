// CFO: the Chande forecast oscillator, the close against its regression value.
#pragma once
#include "core/indicators/momentum/tsf_oscillator.hpp"

namespace brenzo::core {

using Cfo = RegressionOscillator<false>;

}  // namespace brenzo::core
