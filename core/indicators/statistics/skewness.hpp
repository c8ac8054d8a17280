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

inline std::optional<double> skewness_step(AnchoredMoments4& w, double x) {
    if (!moment_accept(w, x)) return std::nullopt;
    const WindowMoments m = window_moments(w);
    const bool sums_finite = both_finite(w.s1, w.s2) && is_finite(w.s3);
    if (m.var == 0.0 && sums_finite) return 0.0;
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
