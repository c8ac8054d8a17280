// FibonacciPivots: the floor pivot of a bar with levels at 0.382, 0.618 and
// 1 times its range on either side: (pp, r1, r2, r3, s1, s2, s3).
#pragma once
#include <array>

#include "core/indicators/pivots/floor_pivots.hpp"

namespace brenzo::core {

struct FibonacciLevels {
    static constexpr std::size_t width = 7;
    static std::array<double, 7> at(double pp, double high, double low, double close) {
        const double range = high - low;
        return {pp, 0.382 * range + pp, 0.618 * range + pp, range + pp,
                pp - 0.382 * range, pp - 0.618 * range, pp - range};
    }
};

using FibonacciPivots = FloorPivots<FibonacciLevels>;

}  // namespace brenzo::core
