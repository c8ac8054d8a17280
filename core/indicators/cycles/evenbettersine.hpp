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
    double half_alpha = 0.5;   // midpoint(1, alpha1)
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

// The filters' memory once the step has answered (all of it held), by
// reference: the state's own values or a batch's locals.
struct EvenBetterSineFilters {
    double &x1, &x2, &hp1, &sum, &sx1, &f1, &f2, &g0, &g1, &g2;
};

// The step on a row that moves the input off both earlier ones, with nothing
// lifted: the filters' plain arithmetic (nothing to lift there, as neither a
// halt nor a bounce feeds it). False where the high-pass value is not finite
// (nothing changes then).
[[gnu::always_inline]] inline bool even_better_sine_plain(const EvenBetterSineFilters& m, double x, double alpha,
                                                          double half, const SuperSmootherCoefficients& c, double& v) {
    const double a = alpha * m.hp1 + (x - m.x1) * half;
    if (!is_finite(a)) [[unlikely]]
        return false;
    m.sum = m.hp1 + a;
    m.x2 = m.x1;
    m.x1 = x;
    m.hp1 = a;
    double d;
    if (a == m.sx1 && a == m.f1 && a == m.f2) [[unlikely]]
        d = a;
    else
        d = (c.c1 * midpoint(m.sx1, a) + c.c2 * m.f1) + c.c3 * m.f2;
    m.f2 = m.f1;
    m.f1 = d;
    m.sx1 = a;
    m.g2 = m.g1;
    m.g1 = m.g0;
    m.g0 = d;
    const double p = ((m.g2 * m.g2) + ((m.g1 * m.g1) + (m.g0 * m.g0))) / 3.0;
    v = 0.0;
    if (p > 0.0) {
        const double wave = (m.g2 + (m.g0 + m.g1)) / 3.0;
        v = wave / std::sqrt(p);
        if (v < -1.0) v = -1.0;
        if (v > 1.0) v = 1.0;
    }
    return true;
}

// A high-pass value that is not finite (only for inputs near the largest
// finite magnitude) is treated like a non-finite input: nothing changes.
inline std::optional<double> even_better_sine_step(EvenBetterSineState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (s.last && !s.lift.lifted() && !s.bounce_lift.lifted() && x != *s.x1 && x != *s.pair.x2) [[likely]] {
        double v;
        const EvenBetterSineFilters m{*s.x1, *s.pair.x2, s.hp1, s.pair.sum, *s.smoother.x1, *s.smoother.f1,
                                      *s.smoother.f2, *s.filt0, *s.filt1, *s.filt2};
        if (!even_better_sine_plain(m, x, s.alpha1, s.half_alpha, s.smoother.c, v)) return std::nullopt;
        s.last = v;
        return v;
    }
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
        s.half_alpha = midpoint(1.0, s.alpha1);
        s.hp_period = hp_period;
        s.ssf_length = ssf_length;
        return EvenBetterSine{s};
    }
    std::optional<double> update(double x) { return even_better_sine_step(state, x); }
    // The step's rows with the filters in locals where the step would take
    // its plain arithmetic; any other row is the step's own.
    void batch(const double* in, std::size_t n, double* out, std::size_t /*out_len*/) {
        EvenBetterSineState& s = state;
        const double alpha = s.alpha1, half = s.half_alpha;
        const SuperSmootherCoefficients c = s.smoother.c;
        std::size_t i = 0;
        while (i < n) {
            if (s.last && !s.lift.lifted() && !s.bounce_lift.lifted()) {
                double x1 = *s.x1, x2 = *s.pair.x2, hp1 = s.hp1, sum = s.pair.sum;
                double sx1 = *s.smoother.x1, f1 = *s.smoother.f1, f2 = *s.smoother.f2;
                double g0 = *s.filt0, g1 = *s.filt1, g2 = *s.filt2, v = 0.0;
                const EvenBetterSineFilters m{x1, x2, hp1, sum, sx1, f1, f2, g0, g1, g2};
                bool answered = false;
                for (; i < n; ++i) {
                    const double x = in[i];
                    if (!is_finite(x) || x == x1 || x == x2) [[unlikely]]
                        break;
                    if (even_better_sine_plain(m, x, alpha, half, c, v)) {
                        answered = true;
                        out[i] = v;
                    } else {
                        out[i] = NO_VALUE;
                    }
                }
                s.x1 = x1, s.pair.x2 = x2, s.hp1 = hp1, s.pair.sum = sum;
                s.smoother.x1 = sx1, s.smoother.f1 = f1, s.smoother.f2 = f2;
                s.filt0 = g0, s.filt1 = g1, s.filt2 = g2;
                if (answered) s.last = v;
                if (i == n) break;
            }
            const std::optional<double> r = even_better_sine_step(s, in[i]);
            out[i++] = r ? *r : NO_VALUE;
        }
    }
    void reset() { state.reset(); }
    bool is_ready() const { return state.last.has_value(); }
    std::size_t warmup_period() const { return 3; }
    std::tuple<std::size_t, std::size_t> params() const { return {state.hp_period, state.ssf_length}; }
    std::optional<double> value() const { return state.last; }
};

}  // namespace brenzo::core
