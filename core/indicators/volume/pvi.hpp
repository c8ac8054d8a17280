// Positive volume index: moves on bars whose volume rose above the previous.
#pragma once
#include "core/indicators/volume/volume_index.hpp"

namespace brenzo::core {

struct VolumeRose {
    static bool moves(double volume, double prev_volume) { return volume > prev_volume; }
};
using Pvi = VolumeIndex<VolumeRose>;

}  // namespace brenzo::core
