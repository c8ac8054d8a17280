// REFLEX: how far the older smoothed values lie from the line joining the
// oldest and the newest of the last period + 1, over its recent root mean
// square. The state is shared with TRENDFLEX, which differs only in its sum.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/cycles/cycle_filters.hpp"
#include "core/indicators/cycles/step_indicator.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct FlexState {
    std::size_t period = 1;
    SuperSmootherCore smoother;  // at half the period
    Ring<double> window;         // the last period + 1 smoothed values, oldest first
    double mean_square = 0.0;
    std::optional<double> last_value;
    // A mean deviation within this many times the newest smoothed value is
    // rounding: the smoother passes equal prices through unchanged, but its
    // rounding errors, raised by its recursion's gain 1 / c1, leave smoothed
    // values that differ by up to about eps / c1 of the price.
    double flat_bound = 16.0 * 2.220446049250313e-16;

    FlexState() = default;
    explicit FlexState(std::size_t n)
        : period(n), smoother(super_smoother_coefficients(static_cast<double>(n) * 0.5)), window(n + 1),
          flat_bound(16.0 * 2.220446049250313e-16 / smoother.c.c1) {}

    std::size_t warmup() const { return period + 1; }
    void reset() {
        smoother.reset();
        window.clear();
        mean_square = 0.0;
        last_value.reset();
    }
};

// Smooths a finite x into the window; true once it holds period + 1 values.
inline bool flex_accept(FlexState& s, double x) {
    const double f = s.smoother.step(x);
    if (s.window.full()) s.window.pop_front();
    s.window.push_back(f);
    return s.window.full();
}

// The mean deviation over its exponentially smoothed root mean square; a
// deviation within the rounding of the smoothed level counts as 0, so equal
// prices answer 0.0 at every price and a halt decays instead of dividing
// residues.
inline double flex_normalise(FlexState& s, double dev, double level) {
    if (std::fabs(dev) <= s.flat_bound * std::fabs(level)) dev = 0.0;
    s.mean_square = s.mean_square * 0.96 + (0.04 * dev) * dev;
    const double v = s.mean_square > 0.0 ? dev / std::sqrt(s.mean_square) : 0.0;
    s.last_value = v;
    return v;
}

inline std::optional<double> reflex_step(FlexState& s, double x) {
    if (!is_finite(x) || !flex_accept(s, x)) return std::nullopt;
    const std::size_t n = s.period;
    const double nf = static_cast<double>(n);
    const double newest = s.window[n];
    const double slope = (s.window[0] - newest) / nf;
    double sum = 0.0;
    for (std::size_t i = 1; i <= n; ++i) sum = (((static_cast<double>(i) * slope) + newest) - s.window[n - i]) + sum;
    return flex_normalise(s, sum / nf, newest);
}

using Reflex = StepIndicator<FlexState, reflex_step>;

}  // namespace brenzo::core
