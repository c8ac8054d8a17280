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
    const double n = static_cast<double>(w.period());
    const double m1 = w.s1 / n;
    const double m2 = w.s2 / n;
    const double v = m2 - m1 * m1;
    return {m1, m2, w.s3 / n, w.s4 / n, v > 0.0 ? v : 0.0};
}

// The skewness of a full window from its sums about its own mean (rounded:
// the first moment about it corrects for that, as about any anchor); from
// the window at a scale of its own where those overflow.
[[gnu::cold, gnu::noinline]] inline double skewness_about_mean(const AnchoredMoments4& w) {
    const std::size_t n = w.window.size();
    const double nf = static_cast<double>(n);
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
    const double m1 = a / nf, m2 = b / nf, m3 = c / nf;
    const double v = m2 - m1 * m1;
    const double var = v > 0.0 ? v : 0.0;
    if (var == 0.0) return 0.0;
    const double mu3 = (m3 - (3.0 * m1) * m2) + ((m1 + m1) * m1) * m1;
    const double cube = std::sqrt(var) * var;
    if (is_finite(mu3) && is_finite(cube)) return mu3 / cube;
    const ShapeMoments s = scaled_shape_moments(w.window);
    return s.m2 == 0.0 ? 0.0 : s.skewness();
}

inline std::optional<double> skewness_step(AnchoredMoments4& w, double x) {
    if (!moment_accept(w, x)) return std::nullopt;
    const WindowMoments m = window_moments(w);
    const bool sums_finite = both_finite(w.s1, w.s2) && is_finite(w.s3);
    if (m.var == 0.0 && sums_finite) return 0.0;
    // The running sums keep a residue of about 2^-53 of the largest they
    // held since they were last recomputed (the watch's floor is n 2^-13 of
    // the largest s2), and an anchor far from the mean costs the third moment
    // as much: some (s2max / (n var))^1.5 units of 2^-53 of it. Where s2max
    // exceeds 64 n var (motion has left the window, which is now quiet), the
    // skewness is taken from the window about its own mean.
    if (w.s2 * static_cast<double>(w.period()) - w.s1 * w.s1 < 128.0 * w.watch.floor && sums_finite) [[unlikely]]
        return skewness_about_mean(w);
    const double mu3 = (m.m3 - (3.0 * m.m1) * m.m2) + ((m.m1 + m.m1) * m.m1) * m.m1;
    const double cube = std::sqrt(m.var) * m.var;
    if (sums_finite && is_finite(mu3) && is_finite(cube)) return mu3 / cube;
    // Deviations whose cubes overflow (beyond about 5e102): the same ratio
    // from the window at a scale of its own.
    const ShapeMoments s = scaled_shape_moments(w.window);
    return s.m2 == 0.0 ? 0.0 : s.skewness();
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
