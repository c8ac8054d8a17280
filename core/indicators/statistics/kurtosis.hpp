// Rolling population excess kurtosis of the last `period` values: the fourth
// central moment over the squared variance, minus 3.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/statistics/skewness.hpp"

namespace brenzo::core {

inline std::optional<double> kurtosis_step(AnchoredMoments4& w, double x) {
    if (!moment_accept(w, x)) return std::nullopt;
    const WindowMoments m = window_moments(w);
    if (m.var == 0.0 && w.sums_finite()) return 0.0;
    const double q = m.m1 * m.m1;
    const double mu4 = ((m.m4 - m.m3 * (4.0 * m.m1)) + m.m2 * (6.0 * q)) + (-3.0 * q) * q;
    const double square = m.var * m.var;
    if (w.sums_finite() && is_finite(mu4) && !outside_normal_range(square)) return mu4 / square - 3.0;
    // Fourth powers of the deviations beyond the range of a double (windows
    // spread wider than about 1e77, or narrower than about 1e-77): the same
    // ratio from the window at a scale of its own.
    const ShapeMoments s = scaled_shape_moments(w.window);
    return s.m2 == 0.0 ? 0.0 : s.excess_kurtosis();
}

struct Kurtosis : MomentWindowIndicator<4> {
    static Result<Kurtosis> create(std::size_t period) {
        if (Status e = check_min_period(period, 4, "kurtosis needs period >= 4")) return *e;
        return Kurtosis{{AnchoredMoments4(period)}};
    }
    std::optional<double> update(double x) { return kurtosis_step(w, x); }
};

}  // namespace brenzo::core
