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

// The contract surface of the beta-based ratios, with the period as a
// double and its square at hand for the step.
struct CapmWindow {
    AnchoredCoMoments w;
    double rf = 0.0;
    double n = 0.0;
    double nn = 0.0;

    CapmWindow() = default;
    CapmWindow(std::size_t period, double risk_free)
        : w(period), rf(risk_free), n(static_cast<double>(period)), nn(n * n) {}
    void reset() { w.reset(); }
    bool is_ready() const { return w.full(); }
    std::size_t warmup_period() const { return w.period; }
    std::size_t period() const { return w.period; }
    double risk_free() const { return rf; }
};

// Asset in series a, benchmark in series b. A benchmark whose values are
// equal as decimals has the variance 0, and a covariance the exact data make
// 0 (a level asset's, or that of two series on a grid whose products cancel)
// is 0: beta is then 0. Each is screened at the moments, the window looked
// at where the screen passes. The moments are the window's own (mean_a,
// variance_b, covariance), read with the period kept as a double.
inline CapmMoments capm_moments(const CapmWindow& c) {
    const AnchoredCoMoments& w = c.w;
    const double n = c.n;
    const double ma = w.anchor_a + w.sa / n, mb = w.anchor_b + w.sb / n;
    const double v = w.sbb / n - (w.sb / n) * (w.sb / n);
    double vb = v > 0.0 ? v : 0.0;
    if (variance_may_be_zero(vb, mb)) [[unlikely]]
        if (vb != 0.0 && series_is_level(w.ring, [](const CoMomentPair& p) { return p.b; })) vb = 0.0;
    if (vb == 0.0) return {ma, mb, vb, 0.0};
    const double cov = w.sab / n - (w.sa / n) * (w.sb / n);
    // covariance_may_be_zero, with n * n at hand.
    const double pa = w.anchor_a * w.anchor_a + w.saa, pb = w.anchor_b * w.anchor_b + w.sbb;
    if ((cov * cov) * 0x1p88 <= c.nn * (pa * pb)) [[unlikely]]
        if (cov != 0.0 && capm_covariance_is_zero(w, cov)) return {ma, mb, vb, 0.0};
    return {ma, mb, vb, cov / vb};
}

}  // namespace brenzo::core
