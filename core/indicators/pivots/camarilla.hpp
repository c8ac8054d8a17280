// Camarilla: the floor pivot of a bar and four levels on either side of its
// close at 1/12, 1/6, 1/4 and 1/2 of 1.1 times its range:
// (pp, r1, r2, r3, r4, s1, s2, s3, s4).
#pragma once
#include <array>

#include "core/indicators/pivots/floor_pivots.hpp"

namespace brenzo::core {

struct CamarillaLevels {
    static constexpr std::size_t width = 9;
    static std::array<double, 9> at(double pp, double high, double low, double close) {
        const double k = (high - low) * 1.1;
        return {pp, close + k / 12.0, close + k / 6.0, close + k * 0.25,
                close + k * 0.5, close - k / 12.0, close - k / 6.0, close - k * 0.25, close - k * 0.5};
    }
};

using Camarilla = FloorPivots<CamarillaLevels>;

}  // namespace brenzo::core
