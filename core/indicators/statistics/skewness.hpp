// Rolling population skewness of the last `period` values: the third central
// moment over the cube of the standard deviation.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/statistics/shape_moments.hpp"
#include "core/indicators/statistics/variance.hpp"

namespace brenzo::core {

using AnchoredMoments4 = AnchoredPowerSums<4>;

// The central moments of a full window from its shifted sums (population,
// divisor n): m1..m4 and the variance, 0.0 when not positive.
struct WindowMoments {
    double m1, m2, m3, m4, var;
};
inline WindowMoments window_moments(const AnchoredMoments4& w) {
    const double n = w.count;
    const double m1 = w.s1 / n;
    const double m2 = w.s2 / n;
    const double v = m2 - m1 * m1;
    return {m1, m2, w.s3 / n, w.s4 / n, v > 0.0 ? v : 0.0};
}

// The skewness of a full window (var > 0) from its moments about an anchor,
// m1 the mean's distance from it; from the window at a scale of its own
// where the sums are not finite or the cubes overflow (deviations beyond
// about 5e102).
inline double skewness_of_moments(const AnchoredMoments4& w, double m1, double m2, double m3, double var,
                                  bool sums_finite) {
    const double mu3 = (m3 - (3.0 * m1) * m2) + ((m1 + m1) * m1) * m1;
    const double cube = std::sqrt(var) * var;
    if (sums_finite && is_finite(mu3) && is_finite(cube)) return mu3 / cube;
    const ShapeMoments s = scaled_shape_moments(w.window);
    return s.m2 == 0.0 ? 0.0 : s.skewness();
}

// The running sums keep a residue of about 2^-53 of the largest they held
// since they were last recomputed (the watch's floor is n 2^-13 of the
// largest s2, s2max), and an anchor far from the mean costs the third moment
// as much: some sqrt(n) (s2max / (n var))^1.5 units of 2^-53 of the
// skewness. An ordinary window of 8 or more values keeps that ratio below
// about 600 (its drift from its anchor); where it exceeds 2048 (motion has
// left the window, which is now quiet: the skewness would be some 1e-10 off)
// the skewness is taken from the window about its own mean (rounded: the
// first moment about it corrects for that, as about any anchor). A shorter
// window's own spread reaches any ratio up to the watch's recompute (8192) on
// ordinary data: it keeps the readout from the sums.
inline constexpr double SKEWNESS_QUIET_FLOOR = 4.0;  // 8192 / 2048, of the watch's floor
inline constexpr std::size_t SKEWNESS_QUIET_MIN_PERIOD = 8;

[[gnu::cold, gnu::noinline]] inline double quiet_window_skewness(const AnchoredMoments4& w) {
    const std::size_t n = w.window.size();
    const double nf = static_cast<double>(n);
    if (n < SKEWNESS_QUIET_MIN_PERIOD) {
        const WindowMoments m = window_moments(w);
        return skewness_of_moments(w, m.m1, m.m2, m.m3, m.var, true);
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum = sum + w.window[i];
    const double k = sum / nf;
    double a = 0.0, b = 0.0, c = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = w.window[i] - k;
        const double d2 = d * d;
        a = a + d;
        b = b + d2;
        c = c + d2 * d;
    }
    const double m1 = a / nf, m2 = b / nf;
    const double v = m2 - m1 * m1;
    if (!(v > 0.0)) return 0.0;
    return skewness_of_moments(w, m1, m2, c / nf, v, true);
}

inline std::optional<double> skewness_step(AnchoredMoments4& w, double x) {
    if (!moment_accept(w, x)) return std::nullopt;
    const WindowMoments m = window_moments(w);
    const bool sums_finite = both_finite(w.s1, w.s2) && is_finite(w.s3);
    if (m.var == 0.0 && sums_finite) return 0.0;
    const double spread = w.s2 * w.count - w.s1 * w.s1;
    if (spread < SKEWNESS_QUIET_FLOOR * w.watch.floor && sums_finite) [[unlikely]]
        return quiet_window_skewness(w);
    return skewness_of_moments(w, m.m1, m.m2, m.m3, m.var, sums_finite);
}

struct Skewness : MomentWindowIndicator<4> {
    static Result<Skewness> create(std::size_t period) {
        if (Status e = check_min_period(period, 3, "skewness needs period >= 3")) return *e;
        return Skewness{{AnchoredMoments4(period)}};
    }
    std::optional<double> update(double x) { return skewness_step(w, x); }
    // The vectorised kernel on a fresh window over a bounded column of at
    // least `period` values (values within a few units in the last place of
    // update's, the state then that of a fresh object fed the last `period`
    // values); the exact path otherwise.
    void batch_fast(const double* x, std::size_t n, double* out, std::size_t out_n);
};

}  // namespace brenzo::core
