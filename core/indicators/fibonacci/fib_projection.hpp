// FibProjection: the move A -> B of the last three pivots A, B, C, scaled by
// 0.618, 1, 1.618 and 2.618 and laid off from C.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/indicators/fibonacci/fib_tool.hpp"

namespace brenzo::core {

struct ProjectionLevels {
    static constexpr std::size_t pivots = 3, needed = 3, width = 4;
    static std::array<double, 4> at(std::span<const SwingPivot> p, std::uint64_t) {
        const double d = p[1].price - p[0].price;
        const double c = p[2].price;
        return {d * 0.618 + c, d + c, d * 1.618 + c, d * 2.618 + c};
    }
};

using FibProjection = FibTool<ProjectionLevels>;

}  // namespace brenzo::core
