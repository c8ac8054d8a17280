// The central moments of a window read at a scale of their own, for the shape
// measures (skewness, kurtosis) when the powers of the deviations overflow or
// fall below the normal range: the values and then their deviations are
// rescaled by powers of two so that the largest is near 1. Skewness and
// kurtosis do not depend on that scale.
#pragma once
#include <cmath>
#include <cstddef>

namespace brenzo::core {

struct ShapeMoments {
    double m2 = 0.0, m3 = 0.0, m4 = 0.0;  // divisor n; all 0.0 for a flat window

    double skewness() const { return m3 / (std::sqrt(m2) * m2); }
    double excess_kurtosis() const { return m4 / (m2 * m2) - 3.0; }
};

// `w` holds n >= 1 finite values (w[i], w.size()).
template <class Window>
ShapeMoments scaled_shape_moments(const Window& w) {
    const std::size_t n = w.size();
    const double nf = static_cast<double>(n);
    double top = 0.0;
    for (std::size_t i = 0; i < n; ++i) top = std::fmax(top, std::fabs(w[i]));
    if (top == 0.0) return {};
    const int e = std::ilogb(top);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum = sum + std::ldexp(w[i], -e);
    const double mean = sum / nf;
    double spread = 0.0;
    for (std::size_t i = 0; i < n; ++i) spread = std::fmax(spread, std::fabs(std::ldexp(w[i], -e) - mean));
    if (spread == 0.0) return {};
    const int f = std::ilogb(spread);
    double s2 = 0.0, s3 = 0.0, s4 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = std::ldexp(std::ldexp(w[i], -e) - mean, -f);
        const double d2 = d * d;
        s2 = s2 + d2;
        s3 = s3 + d2 * d;
        s4 = s4 + d2 * d2;
    }
    return {s2 / nf, s3 / nf, s4 / nf};
}

// True when a positive x is too large or too small for the shape readouts
// (infinite, NaN, or below the smallest normal double).
inline bool outside_normal_range(double x) { return !(x >= 0x1p-1022 && x <= 1.7976931348623157e308); }

}  // namespace brenzo::core
