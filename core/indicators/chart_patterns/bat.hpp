// Bat: the XABCD harmonic pattern with a shallow B (0.382 to 0.5 of XA) and D at 0.84 to 0.93 of XA.
#pragma once
#include "core/indicators/chart_patterns/xabcd_pattern.hpp"

namespace brenzo::core {

struct BatRatios : ClassicXabcd {
    // AB/XA, BC/AB, CD/BC, AD/XA
    static constexpr std::array<swing::Window, 4> windows{{{0.382, 0.5}, {0.382, 0.886}, {1.618, 2.618}, {0.84, 0.93}}};
};
using Bat = XabcdPattern<BatRatios>;

}  // namespace brenzo::core
