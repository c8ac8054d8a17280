// CentralPivotRange: the floor pivot of a bar and the range around it
// between the bar's midpoint and the pivot's mirror image of it:
// (pivot, tc, bc), tc the upper and bc the lower end.
#pragma once
#include <algorithm>
#include <array>

#include "core/indicators/pivots/floor_pivots.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct CentralRangeLevels {
    static constexpr std::size_t width = 3;
    static std::array<double, 3> at(double pivot, double high, double low, double close) {
        const double m = midpoint(high, low);
        const double t = (pivot + pivot) - m;
        return {pivot, std::max(t, m), std::min(t, m)};
    }
};

using CentralPivotRange = FloorPivots<CentralRangeLevels>;

}  // namespace brenzo::core
