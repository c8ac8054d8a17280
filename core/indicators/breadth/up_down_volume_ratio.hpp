// Up volume per unit of down volume; an empty down volume counts as 1.0.
#pragma once
#include "core/inputs/cross_section.hpp"

namespace brenzo::core {

// A volume total as a divisor: an empty total (0 or -0.0) counts as 1.0, any
// other enters as it is, so volumes in fractions of a unit (a coin's) answer
// as the same volumes in whole units do.
inline double volume_divisor(double total) { return total == 0.0 ? 1.0 : total; }

struct UpDownVolumeRatio : BreadthFigure<UpDownVolumeRatio> {
    static double figure(const CrossSection& x) { return x.up_volume / volume_divisor(x.down_volume); }
};

}  // namespace brenzo::core
