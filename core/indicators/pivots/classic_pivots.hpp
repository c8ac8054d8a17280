// ClassicPivots: the floor pivot of a bar with three resistances and three
// supports: (pp, r1, r2, r3, s1, s2, s3).
#pragma once
#include <array>

#include "core/indicators/pivots/floor_pivots.hpp"

namespace brenzo::core {

struct ClassicLevels {
    static constexpr std::size_t width = 7;
    static std::array<double, 7> at(double pp, double high, double low, double close) {
        const double range = high - low;
        const double above = pp - low, below = high - pp;
        return {pp, (pp + pp) - low, range + pp, (above + above) + high,
                (pp + pp) - high, pp - range, low - (below + below)};
    }
};

using ClassicPivots = FloorPivots<ClassicLevels>;

}  // namespace brenzo::core
