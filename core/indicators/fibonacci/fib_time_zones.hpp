// FibTimeZones: whether the bars elapsed since the newest pivot form a
// Fibonacci number (1, 2, 3, 5, 8, ...), and how many bars remain to the
// next one.
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <span>

#include "core/indicators/fibonacci/fib_tool.hpp"

namespace brenzo::core {

struct TimeZoneLevels {
    static constexpr std::size_t pivots = 2, needed = 1, width = 2;
    static std::array<double, 2> at(std::span<const SwingPivot> p, std::uint64_t bar) {
        const std::uint64_t e = bar - p[p.size() - 1].bar_index;
        std::uint64_t f = 1, g = 2;
        bool zone = false;
        while (f <= e) {
            zone |= f == e;
            // Saturates instead of wrapping past the last 64-bit number.
            const std::uint64_t next = g > std::numeric_limits<std::uint64_t>::max() - f
                                           ? std::numeric_limits<std::uint64_t>::max()
                                           : f + g;
            f = g;
            g = next;
        }
        return {zone ? 1.0 : 0.0, static_cast<double>(f - e)};
    }
};

using FibTimeZones = FibTool<TimeZoneLevels>;

}  // namespace brenzo::core
