// Crab: the XABCD harmonic pattern with B at 0.382 to 0.618 of XA and D far beyond X, at 1.55 to 1.65 of XA.
#pragma once
#include "core/indicators/chart_patterns/xabcd_pattern.hpp"

namespace brenzo::core {

struct CrabRatios : ClassicXabcd {
    // AB/XA, BC/AB, CD/BC, AD/XA
    static constexpr std::array<swing::Window, 4> windows{{{0.382, 0.618}, {0.382, 0.886}, {2.24, 3.618}, {1.55, 1.65}}};
};
using Crab = XabcdPattern<CrabRatios>;

}  // namespace brenzo::core
