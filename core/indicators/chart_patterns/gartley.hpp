// Gartley: the XABCD harmonic pattern with AB/XA 0.55 to 0.7 and D at 0.74 to 0.84 of XA.
#pragma once
#include "core/indicators/chart_patterns/xabcd_pattern.hpp"

namespace brenzo::core {

struct GartleyRatios : ClassicXabcd {
    // AB/XA, BC/AB, CD/BC, AD/XA
    static constexpr std::array<swing::Window, 4> windows{{{0.55, 0.7}, {0.382, 0.886}, {1.13, 1.618}, {0.74, 0.84}}};
};
using Gartley = XabcdPattern<GartleyRatios>;

}  // namespace brenzo::core
