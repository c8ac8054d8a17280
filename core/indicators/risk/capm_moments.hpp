// The population moments of a full asset/benchmark co-moment window that the
// beta-based ratios read: the two means, the benchmark variance and the
// asset's beta against the benchmark.
#pragma once
#include <cstddef>

#include "core/blocks/co_moment_window.hpp"

namespace brenzo::core {

struct CapmMoments {
    double mean_asset;
    double mean_benchmark;
    double benchmark_variance;  // clamped at 0 (a NaN too)
    double beta;                // 0.0 where the benchmark is flat
};

// Asset in series a, benchmark in series b.
inline CapmMoments capm_moments(const AnchoredCoMoments& w) {
    const double vb = w.variance_b();
    return {w.mean_a(), w.mean_b(), vb, vb == 0.0 ? 0.0 : w.covariance() / vb};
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
