// EVENBETTERSINE: the mean of the last three smoothed high-pass values over
// their root-mean-square, a wave in [-1, 1]. On a halt the filters ring down
// towards 0 while the wave goes on as the exact values give; once the three
// values' mean square is below FADE_FLOOR the filter states are held lifted
// by a power of two (see FadeLift) and put back on the next move. On an
// input that repeats the one two bars back (a quote bouncing between two
// prices) the change enters the sum of the last two high-pass values twice
// with opposite signs: the sum decays by alpha1 exactly, while the two values
// themselves stay large and nearly opposite. Where their computed sum has
// lost more than 12 bits to that cancellation, the smoother takes half the
// decayed sum (HighPassPair) as its midpoint instead, so the wave is the
// exact data's at every price, not what rounding leaves of it; once the three
// values' mean square is below FADE_FLOOR there, the decaying values (the
// sum, the smoother's outputs and the three values) are held lifted in the
// same way.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/fade_lift.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/indicators/cycles/cycle_filters.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct EvenBetterSineState {
    SuperSmootherCore smoother;
    std::optional<double> x1;  // the high-pass's previous input
    double hp1 = 0.0;          // the previous high-pass value
    HighPassPair pair;         // the sum of the last two high-pass values
    std::optional<double> filt0, filt1, filt2;  // the last three smoother outputs, newest first
    std::optional<double> last;
    double alpha1 = 0.0;
    std::size_t hp_period = 40;
    std::size_t ssf_length = 10;
    FadeLift lift;  // of the high-pass value, the smoother's memory and the three values
    FadeLift bounce_lift;  // of the decaying values of a bounce (bounce_values)

    void reset() {
        smoother.reset();
        x1.reset();
        hp1 = 0.0;
        pair.reset();
        filt0.reset();
        filt1.reset();
        filt2.reset();
        last.reset();
        lift.reset();
        bounce_lift.reset();
    }
    // Every value of the filters' memory (all held once the step answers).
    template <class F>
    void filter_values(F&& f) {
        f(hp1, pair.sum, *smoother.x1, *smoother.f1, *smoother.f2, *filt0, *filt1, *filt2);
    }
    // The values that decay on a bounce; the high-pass values do not.
    template <class F>
    void bounce_values(F&& f) {
        f(pair.sum, *smoother.f1, *smoother.f2, *filt0, *filt1, *filt2);
    }
};

// A high-pass value that is not finite (only for inputs near the largest
// finite magnitude) is treated like a non-finite input: nothing changes.
inline std::optional<double> even_better_sine_step(EvenBetterSineState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    const bool still = s.x1 && x == *s.x1;  // the high-pass is fed nothing
    if (s.lift.lifted() && !still) [[unlikely]]
        s.filter_values([&](auto&... w) { s.lift.drop(w...); });
    const double a = s.x1 ? s.alpha1 * s.hp1 + (x - *s.x1) * midpoint(1.0, s.alpha1) : 0.0;
    if (!is_finite(a)) return std::nullopt;
    const bool back = s.pair.repeats(x);
    const bool cancels = back && !still && sum_cancelled(s.hp1, a);
    if (s.bounce_lift.lifted() && !cancels) [[unlikely]]
        s.bounce_values([&](auto&... w) { s.bounce_lift.drop(w...); });
    s.pair.advance(back, s.x1, s.hp1, a, s.alpha1);
    s.x1 = x;
    s.hp1 = a;
    const double d = cancels ? s.smoother.step_with_midpoint(a, s.pair.sum * 0.5) : s.smoother.step(a);
    s.filt2 = s.filt1;
    s.filt1 = s.filt0;
    s.filt0 = d;
    if (!s.filt1 || !s.filt2) return std::nullopt;
    const double f0 = *s.filt0, f1 = *s.filt1, f2 = *s.filt2;
    const double p = ((f2 * f2) + ((f1 * f1) + (f0 * f0))) / 3.0;
    double v = 0.0;
    if (p > 0.0) {
        const double wave = (f2 + (f0 + f1)) / 3.0;
        v = wave / std::sqrt(p);
        if (v < -1.0) v = -1.0;
        if (v > 1.0) v = 1.0;
    }
    if (p < FADE_FLOOR && p > 0.0) [[unlikely]] {
        if (still) s.filter_values([&](auto&... w) { s.lift.lift(w...); });
        if (cancels) s.bounce_values([&](auto&... w) { s.bounce_lift.lift(w...); });
    }
    s.last = v;
    return v;
}

struct EvenBetterSine {
    EvenBetterSineState state;

    static Result<EvenBetterSine> create(std::size_t hp_period, std::size_t ssf_length) {
        if (Status e = check_periods(hp_period, ssf_length)) return *e;
        if (ssf_length > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        EvenBetterSineState s;
        s.smoother = SuperSmootherCore(super_smoother_coefficients(static_cast<double>(ssf_length)));
        const double v = TWO_PI / static_cast<double>(hp_period);
        s.alpha1 = (1.0 - std::sin(v)) / std::cos(v);
        s.hp_period = hp_period;
        s.ssf_length = ssf_length;
        return EvenBetterSine{s};
    }
    std::optional<double> update(double x) { return even_better_sine_step(state, x); }
    void reset() { state.reset(); }
    bool is_ready() const { return state.last.has_value(); }
    std::size_t warmup_period() const { return 3; }
    std::tuple<std::size_t, std::size_t> params() const { return {state.hp_period, state.ssf_length}; }
    std::optional<double> value() const { return state.last; }
};

}  // namespace brenzo::core
