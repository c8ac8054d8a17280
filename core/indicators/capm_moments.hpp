// The population moments of a full asset/benchmark co-moment window that the
// beta-based ratios read: the two means, the benchmark variance and the
// asset's beta against the benchmark.
#pragma once
#include <cstddef>

#include "core/indicators/co_moment_window.hpp"

namespace brenzo::core {

struct CapmMoments {
    double mean_asset;
    double mean_benchmark;
    double benchmark_variance;  // clamped at 0 (a NaN too)
    double beta;                // 0.0 where the benchmark is flat
};

// Asset in series a, benchmark in series b.
inline CapmMoments capm_moments(const AnchoredCoMoments& w) {
    const double n = static_cast<double>(w.period);
    const double ma = w.sa / n;
    const double mb = w.sb / n;
    double vb = w.sbb / n - mb * mb;
    if (!(vb > 0.0)) vb = 0.0;
    const double beta = vb == 0.0 ? 0.0 : (w.sab / n - ma * mb) / vb;
    return {w.anchor_a + ma, w.anchor_b + mb, vb, beta};
}

// The contract surface of the beta-based ratios.
struct CapmWindow {
    AnchoredCoMoments w;
    double rf = 0.0;

    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period; }
    std::size_t period() const { return w.period; }
    double risk_free() const { return rf; }
};

}  // namespace brenzo::core
