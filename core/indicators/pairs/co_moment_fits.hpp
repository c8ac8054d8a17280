// Least-squares fits read from a full co-moment window (population moments):
// the slopes of one series on the other, 0.0 where the regressor is flat,
// and the regression of a on b with an intercept.
#pragma once
#include "core/blocks/co_moment_window.hpp"

namespace brenzo::core {

// Slope of a on b: covariance / variance of b.
inline double slope_on_b(const AnchoredCoMoments& w) {
    const double vb = w.variance_b();
    return vb == 0.0 ? 0.0 : w.covariance() / vb;
}
// Slope of b on a: covariance / variance of a.
inline double slope_on_a(const AnchoredCoMoments& w) {
    const double va = w.variance_a();
    return va == 0.0 ? 0.0 : w.covariance() / va;
}

// a = beta * b + alpha; beta 0 and alpha the mean of a where b is flat.
struct HedgeFit {
    double beta;
    double alpha;
};
inline HedgeFit hedge_fit(const AnchoredCoMoments& w) {
    const double mean_a = w.mean_a();
    const double vb = w.variance_b();
    if (vb == 0.0) return {0.0, mean_a};
    const double beta = w.covariance() / vb;
    return {beta, mean_a - w.mean_b() * beta};
}
// a - (b * beta + alpha), three roundings.
inline double hedge_residual(const HedgeFit& f, double a, double b) { return a - (b * f.beta + f.alpha); }

}  // namespace brenzo::core
