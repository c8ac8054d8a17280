// FisherTransform: the input's place in the range of the last `period` inputs,
// scaled to [-1, 1], smoothed, clamped to +-0.999 and passed through
// 0.5 ln((1 + s) / (1 - s)), plus half of the previous answer.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/window_extremes.hpp"
#include "core/indicators/cycles/range_position.hpp"
#include "core/indicators/cycles/step_indicator.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct FisherTransformState {
    std::size_t period = 1;
    Ring<double> window;  // the last `period` finite inputs, oldest first
    double smoothed = 0.0;
    std::optional<double> last_value;

    FisherTransformState() = default;
    explicit FisherTransformState(std::size_t n) : period(n), window(n) {}

    std::size_t warmup() const { return period; }
    void reset() {
        window.clear();
        smoothed = 0.0;
        last_value.reset();
    }
};

inline std::optional<double> fisher_transform_step(FisherTransformState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (s.window.full()) s.window.pop_front();
    s.window.push_back(x);
    if (!s.window.full()) return std::nullopt;
    const double v = unit_position(x, window_min(s.window), window_max(s.window));
    // Comparisons, so a NaN stays NaN.
    double m = std::fma(v, 0.33, s.smoothed * 0.67);
    if (m < -0.999) m = -0.999;
    if (m > 0.999) m = 0.999;
    s.smoothed = m;
    const double o = s.last_value ? *s.last_value * 0.5 : 0.0;
    const double fisher = std::fma(std::log((m + 1.0) / (1.0 - m)), 0.5, o);
    s.last_value = fisher;
    return fisher;
}

using FisherTransform = StepIndicator<FisherTransformState, fisher_transform_step>;

}  // namespace brenzo::core
