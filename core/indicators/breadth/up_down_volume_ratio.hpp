// Up volume per unit of down volume, the down volume raised to at least 1.0.
#pragma once
#include "core/inputs/cross_section.hpp"

namespace brenzo::core {

// A volume total as a divisor: totals below 1.0 (0 and -0.0 too) count as 1.0.
inline double volume_divisor(double total) { return total < 1.0 ? 1.0 : total; }

struct UpDownVolumeRatio : BreadthFigure<UpDownVolumeRatio> {
    static double figure(const CrossSection& x) { return x.up_volume / volume_divisor(x.down_volume); }
};

}  // namespace brenzo::core
