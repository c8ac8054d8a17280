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
// numerator one fused multiply-add.
inline SampleMoments sample_moments(const AnchoredMoments& w) {
    const double n = static_cast<double>(w.period());
    const double g = w.s1 / n;
    double v = std::fma(n, (-g) * g, w.s2) / (n - 1.0);
    if (!(v > 0.0)) v = 0.0;
    return {w.anchor + g, v};
}

// Whether the moments are those of a flat window: a variance of 0, or a
// window level as decimals.
[[gnu::always_inline]] inline bool flat_moments(const AnchoredMoments& w, const SampleMoments& m) {
    return variance_counts_zero(w, m.variance, m.mean);
}

// (mean - risk_free) / sample standard deviation; 0.0 for a flat window.
inline double sharpe_readout(const AnchoredMoments& w, double risk_free) {
    const SampleMoments m = sample_moments(w);
    if (flat_moments(w, m)) return 0.0;
    return (m.mean - risk_free) / std::sqrt(m.variance);
}

}  // namespace brenzo::core
