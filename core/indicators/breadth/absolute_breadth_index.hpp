// The absolute breadth index: |advancers - decliners| of the tick.
#pragma once
#include <cmath>

#include "core/inputs/cross_section.hpp"

namespace brenzo::core {

struct AbsoluteBreadthIndex : BreadthFigure<AbsoluteBreadthIndex> {
    static double figure(const CrossSection& x) { return std::fabs(as_float(x.advancers) - as_float(x.decliners)); }
};

}  // namespace brenzo::core
