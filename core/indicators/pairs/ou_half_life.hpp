// Ornstein-Uhlenbeck half-life of the spread a - b in bars: with lambda the
// slope of s(t) - s(t - 1) on s(t - 1) over the last `period` spreads,
// -ln 2 / lambda for a reverting spread (lambda < 0), else 0.0.
#pragma once
#include <optional>

#include "core/indicators/pairs/spread_lag_regression.hpp"

namespace brenzo::core {

struct OuHalfLifeTraits {
    static constexpr const char* minimum_message = "OU half-life needs period >= 3";
    static constexpr bool change = true;
    static double answer(std::optional<double> slope) {
        if (!slope || *slope >= 0.0) return 0.0;
        return -0.6931471805599453 / *slope;
    }
};
using OuHalfLife = SpreadLagFit<OuHalfLifeTraits>;

}  // namespace brenzo::core
