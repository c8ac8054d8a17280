// FibExtension: five extensions (1.272, 1.414, 1.618, 2, 2.618) of the last
// swing leg, laid off from its older pivot beyond the newer one.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/indicators/fibonacci/fib_tool.hpp"

namespace brenzo::core {

struct ExtensionLevels {
    static constexpr std::size_t pivots = 2, needed = 2, width = 5;
    static std::array<double, 5> at(std::span<const SwingPivot> p, std::uint64_t) {
        const double older = p[0].price;
        const double d = p[1].price - older;
        return {d * 1.272 + older, d * 1.414 + older, d * 1.618 + older, d * 2.0 + older, d * 2.618 + older};
    }
};

using FibExtension = FibTool<ExtensionLevels>;

}  // namespace brenzo::core
