// AutoFib: FibRetracement's seven levels on the dominant leg among the last
// six pivots: the largest move, the newest among equals.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "core/indicators/fibonacci/fib_retracement.hpp"

namespace brenzo::core {

struct DominantLegLevels {
    static constexpr std::size_t pivots = 6, needed = 2, width = 7;
    static std::array<double, 7> at(std::span<const SwingPivot> p, std::uint64_t) {
        std::size_t best = 0;
        double size = std::fabs(p[0].price - p[1].price);
        for (std::size_t j = 1; j + 1 < p.size(); ++j) {
            const double m = std::fabs(p[j].price - p[j + 1].price);
            if (m >= size) {
                best = j;
                size = m;
            }
        }
        return retracement_levels(p[best].price, p[best + 1].price);
    }
};

using AutoFib = FibTool<DominantLegLevels>;

}  // namespace brenzo::core
