// The population moments of a full asset/benchmark co-moment window that the
// beta-based ratios read: the two means, the benchmark variance and the
// asset's beta against the benchmark.
#pragma once
#include <cmath>
#include <cstddef>

#include "core/blocks/co_moment_window.hpp"
#include "core/blocks/zero_spread.hpp"

namespace brenzo::core {

// Whether the window's covariance cov lies within the rounding of its
// values' magnitudes.
[[gnu::cold, gnu::noinline]] inline bool capm_covariance_is_zero(const AnchoredCoMoments& w, double cov) {
    const ValueRange a = value_range_of(w.ring, [](const CoMomentPair& p) { return p.a; });
    const ValueRange b = value_range_of(w.ring, [](const CoMomentPair& p) { return p.b; });
    const auto mag = [](const ValueRange& r) { return std::fabs(r.lo) > std::fabs(r.hi) ? std::fabs(r.lo) : std::fabs(r.hi); };
    return covariance_is_zero(cov, w.ring.size(), mag(a), mag(b));
}

struct CapmMoments {
    double mean_asset;
    double mean_benchmark;
    double benchmark_variance;  // clamped at 0 (a NaN too), 0 for a benchmark level as decimals
    double beta;                // 0.0 where the benchmark is flat or the covariance zero as decimals
};

// Asset in series a, benchmark in series b. A benchmark whose values are
// equal as decimals has the variance 0, and a covariance the exact data make
// 0 (a level asset's, or that of two series on a grid whose products cancel)
// is 0: beta is then 0. Each is screened at the moments, the window looked
// at where the screen passes.
inline CapmMoments capm_moments(const AnchoredCoMoments& w) {
    const double ma = w.mean_a(), mb = w.mean_b();
    double vb = w.variance_b();
    if (variance_may_be_zero(vb, mb)) [[unlikely]]
        if (vb != 0.0 && series_is_level(w.ring, [](const CoMomentPair& p) { return p.b; })) vb = 0.0;
    if (vb == 0.0) return {ma, mb, vb, 0.0};
    const double cov = w.covariance();
    if (covariance_may_be_zero(cov, w.period, w.anchor_a, w.saa, w.anchor_b, w.sbb)) [[unlikely]]
        if (cov != 0.0 && capm_covariance_is_zero(w, cov)) return {ma, mb, vb, 0.0};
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
