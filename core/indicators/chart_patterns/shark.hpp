// Shark: the XABCD harmonic pattern with B beyond A (1.13 to 1.618 of XA), C extending BC, and D at 0.886 to 1.13 of XA.
#pragma once
#include "core/indicators/chart_patterns/xabcd_pattern.hpp"

namespace brenzo::core {

struct SharkRatios : ClassicXabcd {
    // AB/XA, BC/AB, CD/BC, AD/XA
    static constexpr std::array<swing::Window, 4> windows{{{1.13, 1.618}, {1.618, 2.24}, {0.382, 0.886}, {0.886, 1.13}}};
};
using Shark = XabcdPattern<SharkRatios>;

}  // namespace brenzo::core
