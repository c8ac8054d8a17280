// GoldenPocket: the band between the 0.618 and 0.65 retracements of the last
// swing leg, as (low, mid, high).
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "core/indicators/fibonacci/fib_tool.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct GoldenPocketLevels {
    static constexpr std::size_t pivots = 2, needed = 2, width = 3;
    static std::array<double, 3> at(std::span<const SwingPivot> p, std::uint64_t) {
        const double newer = p[1].price;
        const double d = p[0].price - newer;
        const double a = 0.618 * d + newer;
        const double b = d * 0.65 + newer;
        const double lo = std::min(a, b), hi = std::max(a, b);
        return {lo, midpoint(lo, hi), hi};
    }
};

using GoldenPocket = FibTool<GoldenPocketLevels>;

}  // namespace brenzo::core
