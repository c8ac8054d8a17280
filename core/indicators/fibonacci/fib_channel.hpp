// FibChannel: the base line through the first and third of the last three
// pivots, read at the current bar, and its parallels at 0.618, 1 and 1.618
// times the middle pivot's offset from it.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/indicators/fibonacci/fib_tool.hpp"

namespace brenzo::core {

struct ChannelLevels {
    static constexpr std::size_t pivots = 3, needed = 3, width = 4;
    static std::array<double, 4> at(std::span<const SwingPivot> p, std::uint64_t bar) {
        const double a = p[0].price;
        const std::uint64_t a_bar = p[0].bar_index;
        const double m = (p[2].price - a) / static_cast<double>(p[2].bar_index - a_bar);
        const double o = p[1].price - (static_cast<double>(p[1].bar_index - a_bar) * m + a);
        const double base = static_cast<double>(bar - a_bar) * m + a;
        return {base, 0.618 * o + base, o + base, o * 1.618 + base};
    }
};

using FibChannel = FibTool<ChannelLevels>;

}  // namespace brenzo::core
