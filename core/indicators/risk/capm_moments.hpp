// The population moments of a full asset/benchmark co-moment window that the
// beta-based ratios read: the two means, the benchmark variance and the
// asset's beta against the benchmark.
#pragma once
#include <cstddef>

#include "core/blocks/co_moment_window.hpp"
#include "core/blocks/zero_spread.hpp"

namespace brenzo::core {

struct CapmMoments {
    double mean_asset;
    double mean_benchmark;
    double benchmark_variance;  // clamped at 0 (a NaN too), 0 for a benchmark level as decimals
    double beta;                // 0.0 where the benchmark is flat or the asset level as decimals
};

// Asset in series a, benchmark in series b. A series whose values are equal
// as decimals has the variance 0 (and no covariance with the other): each
// variance is screened at its mean, the window looked at where it passes.
inline CapmMoments capm_moments(const AnchoredCoMoments& w) {
    const double ma = w.mean_a(), mb = w.mean_b();
    double vb = w.variance_b();
    if (variance_may_be_zero(vb, mb)) [[unlikely]]
        if (vb != 0.0 && series_is_level(w.ring, [](const CoMomentPair& p) { return p.b; })) vb = 0.0;
    if (vb == 0.0) return {ma, mb, vb, 0.0};
    // A level asset: |cov| <= sd_a sd_b with sd_a within the screen of |ma|,
    // so cov^2 <= (SPREAD_SCREEN ma)^2 vb, tested as cov^2 / vb.
    const double cov = w.covariance();
    if (variance_may_be_zero((cov * cov) / vb, ma)) [[unlikely]]
        if (cov != 0.0 && series_is_level(w.ring, [](const CoMomentPair& p) { return p.a; })) return {ma, mb, vb, 0.0};
    return {ma, mb, vb, cov / vb};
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
