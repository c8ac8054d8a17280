// Butterfly: the XABCD harmonic pattern with a deep B (0.74 to 0.84 of XA) and D beyond X, at 1.27 to 1.618 of XA.
#pragma once
#include "core/indicators/chart_patterns/xabcd_pattern.hpp"

namespace brenzo::core {

struct ButterflyRatios : ClassicXabcd {
    // AB/XA, BC/AB, CD/BC, AD/XA
    static constexpr std::array<swing::Window, 4> windows{{{0.74, 0.84}, {0.382, 0.886}, {1.618, 2.618}, {1.27, 1.618}}};
};
using Butterfly = XabcdPattern<ButterflyRatios>;

}  // namespace brenzo::core
