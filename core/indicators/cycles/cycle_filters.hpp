// The small recursive filters of the cycle family: the one-pole and two-pole
// high-passes, the super smoother and the two-pole band-pass, and the state of
// an indicator that is one such filter on a value series. Each object
// embeds its own filter states by value. Plain multiplies and adds in the
// order written; no fused multiply-add. Every step takes a finite input; the
// callers test first.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

inline constexpr double TWO_PI = 6.283185307179586;
// sqrt(2) * pi, the super smoother's angle constant.
inline constexpr double SUPER_SMOOTHER_ANGLE = 4.442882938158366;
// 0.707 * 2 * pi, the two-pole high-pass's angle constant (not sqrt(2) * pi).
inline constexpr double HIGHPASS_ANGLE = 4.442212012175967;

// ((sin w + cos w) - 1) / cos w, the high-pass coefficient for angle w.
inline double highpass_alpha(double w) { return ((std::sin(w) + std::cos(w)) - 1.0) / std::cos(w); }

// One-pole high-pass: hp = (1 - a/2) (x - x1) + (1 - a) hp1, 0 on the first input.
struct OnePoleHighPass {
    double alpha = 0.0;
    std::optional<double> x1;
    double hp1 = 0.0;

    OnePoleHighPass() = default;
    explicit OnePoleHighPass(double period) : alpha(highpass_alpha(TWO_PI / period)) {}
    // A high-pass with a fixed coefficient.
    static OnePoleHighPass with_alpha(double a) {
        OnePoleHighPass f;
        f.alpha = a;
        return f;
    }

    // The value for x, state untouched; commit() stores it.
    double peek(double x) const {
        if (!x1) return 0.0;
        return (alpha * -0.5 + 1.0) * (x - *x1) + (1.0 - alpha) * hp1;
    }
    void commit(double x, double hp) {
        hp1 = hp;
        x1 = x;
    }
    void reset() {
        x1.reset();
        hp1 = 0.0;
    }
};

// The sum of the last two values of a one-pole high-pass h = p h1 + k (x - x1).
// On an input that repeats the one two bars back (a quote bouncing between two
// prices) the change enters the sum twice with opposite signs, so the sum
// decays by the pole p exactly, while the two values stay large and nearly
// opposite and their computed sum keeps little more than rounding. A smoother
// that reads the midpoint of the two takes half of this sum there instead.
struct HighPassPair {
    std::optional<double> x2;  // the input before the high-pass's previous one
    double sum = 0.0;

    bool repeats(double x) const { return x2 && x == *x2; }
    // With x1 the previous input, h1 the previous and h the new high-pass value.
    void advance(bool repeat, std::optional<double> x1, double h1, double h, double pole) {
        sum = repeat ? pole * sum : h1 + h;
        x2 = x1;
    }
    void reset() {
        x2.reset();
        sum = 0.0;
    }
};

// Whether the computed sum of a and b has lost more than 12 bits to cancellation.
inline bool sum_cancelled(double a, double b) { return std::fabs(a + b) < 0x1p-12 * (std::fabs(a) + std::fabs(b)); }

// Two-pole high-pass:
// hp = ((x - 2 x1) + x2) (1 - a/2)^2 + 2 (1 - a) hp1 - (1 - a)^2 hp2,
// 0 until two earlier inputs are held.
struct HighpassFilter {
    double alpha = 0.0;
    std::optional<double> x1, x2;
    double hp1 = 0.0, hp2 = 0.0;

    HighpassFilter() = default;
    explicit HighpassFilter(double period) : alpha(highpass_alpha(HIGHPASS_ANGLE / period)) {}

    double step(double x) {
        double hp = 0.0;
        if (x1 && x2) {
            const double k = alpha * -0.5 + 1.0;
            const double b = 1.0 - alpha;
            hp = (((x - (*x1 + *x1)) + *x2) * (k * k) + (2.0 * b) * hp1) - (b * b) * hp2;
        }
        hp2 = hp1;
        hp1 = hp;
        x2 = x1;
        x1 = x;
        return hp;
    }
    void reset() {
        x1.reset();
        x2.reset();
        hp1 = 0.0;
        hp2 = 0.0;
    }
};

struct SuperSmootherCoefficients {
    double c1, c2, c3;
};

// The coefficients for a (possibly fractional) length P.
inline SuperSmootherCoefficients super_smoother_coefficients(double period) {
    const double w = SUPER_SMOOTHER_ANGLE / period;
    const double a1 = std::exp(-w);
    const double c2 = (a1 + a1) * std::cos(w);
    const double c3 = (-a1) * a1;
    return {(1.0 - c2) - c3, c2, c3};
}

// The coefficients of length 10, held fixed by the roofing filters of
// EhlersStochastic and AUTOCORRPGRAM.
inline constexpr SuperSmootherCoefficients SUPER_SMOOTHER_10 = {0.2531948016118099, 1.1580458998309644,
                                                                -0.4112407014427743};

// Two-pole low-pass over the midpoint of the last two inputs:
// f = (c1 mid(x1, x) + c2 f1) + c3 f2; the first two outputs are the inputs.
// The gain is 1 (c1 + c2 + c3 = 1, exactly, not in doubles): where both
// inputs and both previous outputs are one value, the output is that value.
struct SuperSmootherCore {
    SuperSmootherCoefficients c{1.0, 0.0, 0.0};
    std::optional<double> x1, f1, f2;

    SuperSmootherCore() = default;
    explicit SuperSmootherCore(SuperSmootherCoefficients k) : c(k) {}

    // f2 is held only once x1 and f1 are.
    double step(double x) {
        double f = x;
        if (f2) {
            if (x == *x1 && x == *f1 && x == *f2) [[unlikely]]
                f = x;
            else
                f = (c.c1 * midpoint(*x1, x) + c.c2 * *f1) + c.c3 * *f2;
        }
        f2 = f1;
        f1 = f;
        x1 = x;
        return f;
    }
    // The same step with the midpoint of the previous input and x given (a
    // caller that knows it better than their computed sum does).
    double step_with_midpoint(double x, double mid) {
        double f = x;
        if (f2) f = (c.c1 * mid + c.c2 * *f1) + c.c3 * *f2;
        f2 = f1;
        f1 = f;
        x1 = x;
        return f;
    }
    void reset() {
        x1.reset();
        f1.reset();
        f2.reset();
    }
};

// Two-pole band-pass:
// bp = ((x - x2) ((1 - a) / 2) + ((1 + a) beta) bp1) - a bp2, 0 until two
// earlier inputs are held.
struct BandPassCore {
    double alpha = 0.0, beta = 0.0;
    std::optional<double> x1, x2;
    double bp1 = 0.0, bp2 = 0.0;

    BandPassCore() = default;
    // `angle` is the half-bandwidth angle, `period` the centre period.
    BandPassCore(double angle, double period) : beta(std::cos(TWO_PI / period)) {
        const double g = 1.0 / std::cos(angle);
        alpha = g - std::sqrt(g * g - 1.0);
    }

    double step(double x) {
        double bp = 0.0;
        if (x2) bp = ((x - *x2) * ((1.0 - alpha) * 0.5) + ((1.0 + alpha) * beta) * bp1) - alpha * bp2;
        bp2 = bp1;
        bp1 = bp;
        x2 = x1;
        x1 = x;
        return bp;
    }
    void reset() {
        x1.reset();
        x2.reset();
        bp1 = 0.0;
        bp2 = 0.0;
    }
};

// The one-pole high-pass followed by a super smoother. A high-pass value that
// is not finite (only for inputs near the largest finite magnitude) is treated
// like a non-finite input: nothing is answered and nothing changes, so the
// series continues with the next input.
struct RoofingCore {
    OnePoleHighPass hp;
    SuperSmootherCore smoother;

    RoofingCore() = default;
    RoofingCore(OnePoleHighPass h, SuperSmootherCoefficients c) : hp(h), smoother(c) {}

    std::optional<double> step(double x) {
        const double h = hp.peek(x);
        if (!is_finite(h)) return std::nullopt;
        hp.commit(x, h);
        return smoother.step(h);
    }
    void reset() {
        hp.reset();
        smoother.reset();
    }
};

// One filter on a value series: each finite input steps it and its output is
// the answer; a non-finite input changes nothing and answers nothing.
template <class Filter>
struct FilteredSeries {
    Filter filter;
    std::optional<double> last;

    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        last = filter.step(x);
        return last;
    }
    void reset() {
        filter.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
