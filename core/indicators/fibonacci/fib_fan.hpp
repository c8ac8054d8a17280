// FibFan: three lines from the older of the last two pivots, through the
// 0.382, 0.5 and 0.618 retracements of the leg at the newer pivot's bar,
// read at the current bar.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/indicators/fibonacci/fib_tool.hpp"

namespace brenzo::core {

struct FanLevels {
    static constexpr std::size_t pivots = 2, needed = 2, width = 3;
    static std::array<double, 3> at(std::span<const SwingPivot> p, std::uint64_t bar) {
        const double t = static_cast<double>(bar - p[0].bar_index) / static_cast<double>(p[1].bar_index - p[0].bar_index);
        const double start = p[0].price;
        const double d = p[1].price - start;
        return {(d * 0.618) * t + start, (d * 0.5) * t + start, (d * 0.382) * t + start};
    }
};

using FibFan = FibTool<FanLevels>;

}  // namespace brenzo::core
