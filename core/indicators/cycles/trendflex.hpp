// TRENDFLEX: how far the newest smoothed value lies above the period before
// it, over its recent root mean square.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/cycles/reflex.hpp"

namespace brenzo::core {

inline std::optional<double> trendflex_step(FlexState& s, double x) {
    if (!is_finite(x) || !flex_accept(s, x)) return std::nullopt;
    const std::size_t n = s.period;
    const double newest = s.window[n];
    double sum = 0.0;
    for (std::size_t i = 1; i <= n; ++i) sum = (newest - s.window[n - i]) + sum;
    return flex_normalise(s, sum / static_cast<double>(n), newest);
}

using Trendflex = StepIndicator<FlexState, trendflex_step>;

}  // namespace brenzo::core
