// Equivolume: the bar's height (high - low) and its volume width.
#pragma once
#include "core/indicators/volume/volume_shaped_bar.hpp"

namespace brenzo::core {

struct BarHeight {
    static double first(const Candle& c) { return c.high - c.low; }
};
using Equivolume = VolumeShapedBar<BarHeight>;

}  // namespace brenzo::core
