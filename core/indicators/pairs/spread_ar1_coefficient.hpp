// AR(1) coefficient of the spread a - b over the last `period` spreads: the
// slope of s(t) on s(t - 1); 0.0 when the lagged spread has no variance.
#pragma once
#include <optional>

#include "core/indicators/pairs/spread_lag_regression.hpp"

namespace brenzo::core {

struct SpreadAr1Traits {
    static constexpr const char* minimum_message = "AR(1) spread coefficient needs period >= 3";
    static constexpr bool change = false;
    static double answer(std::optional<double> slope) { return slope.value_or(0.0); }
};
using SpreadAr1Coefficient = SpreadLagFit<SpreadAr1Traits>;

}  // namespace brenzo::core
