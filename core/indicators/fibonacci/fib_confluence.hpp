// FibConfluence: the price where the 0.382, 0.5 and 0.618 retracements of
// the legs among the last six pivots crowd together: the level whose 3 %
// neighbourhood holds the most levels (the latest such level on a tie),
// answered as (mean of that neighbourhood, number of levels in it).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/blocks/swing_pattern.hpp"
#include "core/indicators/fibonacci/fib_tool.hpp"

namespace brenzo::core {

struct ConfluenceLevels {
    static constexpr std::size_t pivots = 6, needed = 3, width = 2;
    static constexpr double TOLERANCE = 0.03;

    static std::array<double, 2> at(std::span<const SwingPivot> p, std::uint64_t) {
        std::array<double, 3 * (pivots - 1)> levels;
        std::size_t n = 0;
        for (std::size_t j = 0; j + 1 < p.size(); ++j) {
            const double newer = p[j + 1].price;
            const double d = p[j].price - newer;
            levels[n++] = newer + d * 0.382;
            levels[n++] = newer + d * 0.5;
            levels[n++] = d * 0.618 + newer;
        }
        std::size_t best_count = 0;
        double best_sum = 0.0;
        for (std::size_t c = 0; c < n; ++c) {
            std::size_t count = 0;
            double sum = -0.0;
            for (std::size_t i = 0; i < n; ++i) {
                if (swing::within_tolerance(levels[i], levels[c], TOLERANCE)) {
                    ++count;
                    sum += levels[i];
                }
            }
            if (count >= best_count) {
                best_count = count;
                best_sum = sum;
            }
        }
        return {best_sum / static_cast<double>(best_count), static_cast<double>(best_count)};
    }
};

using FibConfluence = FibTool<ConfluenceLevels>;

}  // namespace brenzo::core
