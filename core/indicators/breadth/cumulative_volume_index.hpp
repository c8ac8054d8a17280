// The cumulative volume index: the advance-decline volume line under a name
// of its own.
#pragma once
#include "core/indicators/breadth/ad_volume_line.hpp"

namespace brenzo::core {

struct CumulativeVolumeIndex : BreadthLine<CumulativeVolumeIndex> {
    static double net(const CrossSection& x) { return up_minus_down_volume(x); }
};

}  // namespace brenzo::core
