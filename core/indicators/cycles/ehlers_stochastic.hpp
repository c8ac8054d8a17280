// EhlersStochastic: a fixed roofing filter (one-pole high-pass of period 48,
// super smoother of period 10), then the place of each filtered value in the
// range of the last `period` of them, scaled to [-1, 1] and averaged with the
// previous one.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/window_extremes.hpp"
#include "core/indicators/cycles/cycle_filters.hpp"
#include "core/indicators/cycles/range_position.hpp"
#include "core/indicators/cycles/step_indicator.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// (cos w + sin w - 1) / cos w for w = 2 pi / 48.
inline constexpr double EHLERS_HIGHPASS_ALPHA = 0.1230235370072432;

struct EhlersStochasticState {
    RoofingCore roofing{OnePoleHighPass::with_alpha(EHLERS_HIGHPASS_ALPHA), SUPER_SMOOTHER_10};
    Ring<double> window;  // the last `period` roofing outputs, oldest first
    std::size_t period = 1;
    std::optional<double> prev_raw;
    std::optional<double> last_value;

    EhlersStochasticState() = default;
    explicit EhlersStochasticState(std::size_t n) : window(n), period(n) {}

    std::size_t warmup() const { return period; }
    void reset() {
        roofing.reset();
        window.clear();
        prev_raw.reset();
        last_value.reset();
    }
};

// An input whose high-pass value is not finite is treated like a non-finite
// input: nothing changes, so the series continues with the next input.
inline std::optional<double> ehlers_stochastic_step(EhlersStochasticState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    const std::optional<double> y = s.roofing.step(x);
    if (!y) return std::nullopt;
    if (s.window.full()) s.window.pop_front();
    s.window.push_back(*y);
    if (!s.window.full()) return std::nullopt;
    const double o = unit_position(*y, window_min(s.window), window_max(s.window));
    const double r = s.prev_raw ? midpoint(*s.prev_raw, o) : o;
    s.prev_raw = o;
    s.last_value = r;
    return r;
}

using EhlersStochastic = StepIndicator<EhlersStochasticState, ehlers_stochastic_step>;

}  // namespace brenzo::core
