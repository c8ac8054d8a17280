// TRIN (Arms index): the advance/decline ratio over the up/down volume ratio;
// no decliners count as one, an empty volume total as 1.0.
#pragma once
#include "core/indicators/breadth/advance_decline_ratio.hpp"
#include "core/indicators/breadth/up_down_volume_ratio.hpp"

namespace brenzo::core {

struct Trin : BreadthFigure<Trin> {
    static double figure(const CrossSection& x) {
        const double counts = as_float(x.advancers) / decliners_divisor(x);
        const double volumes = volume_divisor(x.up_volume) / volume_divisor(x.down_volume);
        return counts / volumes;
    }
};

}  // namespace brenzo::core
