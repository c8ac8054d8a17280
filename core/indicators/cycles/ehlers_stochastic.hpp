// EhlersStochastic: a fixed roofing filter (one-pole high-pass of period 48,
// super smoother of period 10), then the place of each filtered value in the
// range of the last `period` of them, scaled to [-1, 1] and averaged with the
// previous one. On a halt the filter rings down towards 0 while the places,
// which read only ratios of its values, go on as the exact values give; once
// the window's values are below FADE_FLOOR the filter's memory and the window
// are held lifted by a power of two (see FadeLift) and put back on the next
// move.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/fade_lift.hpp"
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
    FadeLift lift;  // of the filter's memory and the window

    EhlersStochasticState() = default;
    explicit EhlersStochasticState(std::size_t n) : window(n), period(n) {}

    std::size_t warmup() const { return period; }
    void reset() {
        roofing.reset();
        window.clear();
        prev_raw.reset();
        last_value.reset();
        lift.reset();
    }
    // f(v) on every value of the filter's memory and the window (all held
    // once the window is full).
    template <class F>
    void each_filtered(F&& f) {
        f(roofing.hp.hp1);
        f(*roofing.smoother.x1);
        f(*roofing.smoother.f1);
        f(*roofing.smoother.f2);
        for (std::size_t i = 0; i < window.size(); ++i) f(window[i]);
    }
};

// An input whose high-pass value is not finite is treated like a non-finite
// input: nothing changes, so the series continues with the next input.
inline std::optional<double> ehlers_stochastic_step(EhlersStochasticState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    const bool still = s.roofing.hp.x1 && x == *s.roofing.hp.x1;  // the high-pass is fed nothing
    if (s.lift.lifted() && !still) [[unlikely]]
        s.lift.drop_all([&](auto&& f) { s.each_filtered(f); });
    const std::optional<double> y = s.roofing.step(x);
    if (!y) return std::nullopt;
    if (s.window.full()) s.window.pop_front();
    s.window.push_back(*y);
    if (!s.window.full()) return std::nullopt;
    if (still && std::fabs(*y) < FADE_FLOOR && *y != 0.0) [[unlikely]]
        s.lift.lift_all([&](auto&& f) { s.each_filtered(f); }, FADE_FLOOR);
    const double o = unit_position(s.window.back(), window_min(s.window), window_max(s.window));
    const double r = s.prev_raw ? midpoint(*s.prev_raw, o) : o;
    s.prev_raw = o;
    s.last_value = r;
    return r;
}

using EhlersStochastic = StepIndicator<EhlersStochasticState, ehlers_stochastic_step>;

}  // namespace brenzo::core
