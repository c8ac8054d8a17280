// FibRetracement: the seven retracement levels (0, 0.236, 0.382, 0.5,
// 0.618, 0.786, 1) of the last swing leg, measured back from its newer pivot.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/indicators/fibonacci/fib_tool.hpp"

namespace brenzo::core {

// The retracements of a leg from `older` to `newer`: level r is
// (older - newer) × r + newer, and level 1 is (older - newer) + newer.
inline std::array<double, 7> retracement_levels(double older, double newer) {
    const double d = older - newer;
    return {d * 0.0 + newer, d * 0.236 + newer, d * 0.382 + newer, d * 0.5 + newer,
            d * 0.618 + newer, d * 0.786 + newer, d + newer};
}

struct RetracementLevels {
    static constexpr std::size_t pivots = 2, needed = 2, width = 7;
    static std::array<double, 7> at(std::span<const SwingPivot> p, std::uint64_t) {
        return retracement_levels(p[0].price, p[1].price);
    }
};

using FibRetracement = FibTool<RetracementLevels>;

}  // namespace brenzo::core
