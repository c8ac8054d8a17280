// The tick index: advancers minus decliners of the tick.
#pragma once
#include "core/inputs/cross_section.hpp"

namespace brenzo::core {

struct TickIndex : BreadthFigure<TickIndex> {
    static double figure(const CrossSection& x) { return as_float(x.advancers) - as_float(x.decliners); }
};

}  // namespace brenzo::core
