// The window mean and sample variance (divisor n - 1) of a full anchored
// moment window, read by the Sharpe-type ratios.
#pragma once
#include <cmath>

#include "core/indicators/statistics/variance.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct SampleMoments {
    double mean;
    double variance;  // 0.0 where rounding leaves it negative, and for NaN
};

// With G = S1 / n: mean K + G, variance (S2 - n * G^2) / (n - 1), the
// numerator one fused multiply-add. n is the period as a double (the window
// keeps it), n1 that less one (a class that keeps it spares the step the
// subtraction).
inline SampleMoments sample_moments(const AnchoredMoments& w, double n, double n1) {
    const double g = w.s1 / n;
    double v = std::fma(n, (-g) * g, w.s2) / n1;
    if (!(v > 0.0)) v = 0.0;
    return {w.anchor + g, v};
}
inline SampleMoments sample_moments(const AnchoredMoments& w) {
    const double n = w.count;
    return sample_moments(w, n, n - 1.0);
}

// Whether the moments are those of a flat window: a variance of 0, or a
// window level as decimals.
[[gnu::always_inline]] inline bool flat_moments(const AnchoredMoments& w, const SampleMoments& m) {
    return variance_counts_zero(w, m.variance, m.mean);
}

// The root of a variance the flat test has passed: such a variance is
// positive (the test answers flat for 0, and the moments clamp a negative
// or NaN one to 0), so the root needs no path for a negative argument.
[[gnu::always_inline]] inline double root_of_unflat(double v) {
    if (!(v > 0.0)) __builtin_unreachable();
    return std::sqrt(v);
}

// (mean - risk_free) / sample standard deviation; 0.0 for a flat window.
inline double sharpe_readout(const AnchoredMoments& w, double risk_free, double n, double n1) {
    const SampleMoments m = sample_moments(w, n, n1);
    if (flat_moments(w, m)) return 0.0;
    return (m.mean - risk_free) / root_of_unflat(m.variance);
}
inline double sharpe_readout(const AnchoredMoments& w, double risk_free) {
    const double n = w.count;
    return sharpe_readout(w, risk_free, n, n - 1.0);
}

}  // namespace brenzo::core
