// FibArcs: three arcs around the newer of the last two pivots, at the
// 0.382, 0.5 and 0.618 retracements of the leg and bending back to the pivot
// as the bars since it approach the leg's length.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "core/indicators/fibonacci/fib_tool.hpp"

namespace brenzo::core {

struct ArcLevels {
    static constexpr std::size_t pivots = 2, needed = 2, width = 3;
    static std::array<double, 3> at(std::span<const SwingPivot> p, std::uint64_t bar) {
        const double t = static_cast<double>(bar - p[1].bar_index) / static_cast<double>(p[1].bar_index - p[0].bar_index);
        const double s = std::sqrt(std::max(1.0 - t * t, 0.0));
        const double end = p[1].price;
        const double d = p[0].price - end;
        return {(d * 0.382) * s + end, (d * 0.5) * s + end, (d * 0.618) * s + end};
    }
};

using FibArcs = FibTool<ArcLevels>;

}  // namespace brenzo::core
