// Negative volume index: moves on bars whose volume fell below the previous.
#pragma once
#include "core/indicators/volume/volume_index.hpp"

namespace brenzo::core {

struct VolumeFell {
    static bool moves(double volume, double prev_volume) { return volume < prev_volume; }
};
using Nvi = VolumeIndex<VolumeFell>;

}  // namespace brenzo::core
