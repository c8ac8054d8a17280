// The advance-decline volume line: the running total of up volume minus down
// volume.
#pragma once
#include "core/inputs/cross_section.hpp"

namespace brenzo::core {

inline double up_minus_down_volume(const CrossSection& x) { return x.up_volume - x.down_volume; }

struct AdVolumeLine : BreadthLine<AdVolumeLine> {
    static double net(const CrossSection& x) { return up_minus_down_volume(x); }
};

}  // namespace brenzo::core
