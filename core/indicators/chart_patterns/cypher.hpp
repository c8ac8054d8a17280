// Cypher: the XABCD harmonic pattern on legs of its own: AB/XA 0.382 to
// 0.618, XC/XA 1.272 to 1.414 (C beyond A) and CD/XC 0.74 to 0.83.
#pragma once
#include "core/indicators/chart_patterns/xabcd_pattern.hpp"

namespace brenzo::core {

struct CypherRatios {
    static constexpr std::array<swing::Window, 3> windows{{{0.382, 0.618}, {1.272, 1.414}, {0.74, 0.83}}};
    static std::array<double, 3> ratios(const XabcdLegs& l) {
        using swing::ratio;
        return {ratio(l.ab, l.xa), ratio(l.xc, l.xa), ratio(l.cd, l.xc)};
    }
};
using Cypher = XabcdPattern<CypherRatios>;

}  // namespace brenzo::core
