// WoodiePivots: a pivot that weights the close twice, with two resistances
// and two supports: (pp, r1, r2, s1, s2).
#pragma once
#include <array>

#include "core/indicators/pivots/floor_pivots.hpp"

namespace brenzo::core {

struct WoodieLevels {
    static constexpr std::size_t width = 5;
    static std::array<double, 5> of(double high, double low, double close) {
        const double pp = ((close + close) + (high + low)) * 0.25;
        const double range = high - low;
        return {pp, (pp + pp) - low, range + pp, (pp + pp) - high, pp - range};
    }
};

using WoodiePivots = FloorPivots<WoodieLevels>;

}  // namespace brenzo::core
