// CandleVolume: the bar's body (close - open, negative for a falling bar) and
// its volume width.
#pragma once
#include "core/indicators/volume/volume_shaped_bar.hpp"

namespace brenzo::core {

struct BarBody {
    static double first(const Candle& c) { return c.close - c.open; }
};
using CandleVolume = VolumeShapedBar<BarBody>;

}  // namespace brenzo::core
