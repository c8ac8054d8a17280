// The window mean and sample variance (divisor n - 1) of a full anchored
// moment window, read by the Sharpe-type ratios.
#pragma once
#include <cmath>

#include "core/indicators/statistics/variance.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct SampleMoments {
    double mean;
    double variance;  // 0.0 where rounding leaves it negative, for NaN, and for a window level as decimals
};

// With G = S1 / n: mean K + G, variance (S2 - n * G^2) / (n - 1), the
// numerator one fused multiply-add.
inline SampleMoments sample_moments(const AnchoredMoments& w) {
    const double n = static_cast<double>(w.period());
    const double g = w.s1 / n;
    double v = std::fma(n, (-g) * g, w.s2) / (n - 1.0);
    if (!(v > 0.0)) v = 0.0;
    const double mean = w.anchor + g;
    return {mean, level_checked_variance(w, v, mean)};
}

// (mean - risk_free) / sample standard deviation; 0.0 for a flat window.
inline double sharpe_readout(const AnchoredMoments& w, double risk_free) {
    const SampleMoments m = sample_moments(w);
    if (m.variance == 0.0) return 0.0;
    return (m.mean - risk_free) / std::sqrt(m.variance);
}

}  // namespace brenzo::core
