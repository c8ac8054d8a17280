/*
 * Fits a hedge line over the window, then tests whether its residuals pull back towards zero. Each
 * accepted pair that leaves the window full refits the line and rebuilds every residual, since a
 * new slope changes the old ones too. The residuals go through a shared buffer to the regression,
 * which works in scratch memory allocated once at creation.
 */
#include "core/indicators/pairs/cointegration.hpp"

#include <cmath>
#include <cstdint>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/pairs/co_moment_fits.hpp"
#include "core/indicators/pairs/normal_equations.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {
// Residuals within this fraction of the magnitudes they are formed from are
// rounding: a window fitted exactly by the hedge line leaves no spread to test.
constexpr double RESIDUAL_ROUNDING = 0x1p-40;
}  // namespace

Result<Cointegration> Cointegration::create(std::size_t period, std::size_t adf_lags) {
    // The first test keeps 2 * adf_lags + 4 from wrapping, so it must come before the second. One
    // lag needs a period of at least 6.
    if (adf_lags > (SIZE_MAX - 4) / 2 || period < 2 * adf_lags + 4)
        return CoreError::invalid_period("cointegration needs period >= 2*adf_lags + 4");
    const std::size_t k = adf_lags + 1;
    // Two k x k matrices and five k-vectors, held to the memory of one window.
    std::size_t kk = 0, doubled = 0, vectors = 0, total = 0;
    // For one lag k is 2 and the total 2 * 4 + 5 * 2 = 18 doubles; each step is checked, as a
    // wrapped total would allocate too little.
    if (__builtin_mul_overflow(k, k, &kk) || __builtin_mul_overflow(kk, std::size_t{2}, &doubled) ||
        __builtin_mul_overflow(k, std::size_t{5}, &vectors) || __builtin_add_overflow(doubled, vectors, &total) ||
        total > MAX_PERIOD)
        return CoreError::invalid_period("cointegration regression size (adf_lags + 1)^2 is too large");
    if (Status e = check_window_limits(period)) return *e;
    Cointegration c;
    c.w = AnchoredCoMoments(period);
    c.adf_lags = adf_lags;
    c.residuals.reset(new double[period]);
    c.scratch.reset(new double[total]);
    return c;
}

std::optional<std::array<double, 3>> Cointegration::update(double a, double b) {
    if (!w.push(a, b) || !w.full()) return std::nullopt;
    const HedgeFit fit = hedge_fit(w);
    const std::size_t n = w.period;
    double* e = residuals.get();
    double scale = 0.0;  // the largest magnitude a residual is formed from
    for (std::size_t i = 0; i < n; ++i) {
        const CoMomentPair p = w.ring[i];
        e[i] = hedge_residual(fit, p.a, p.b);
        const double m = std::fabs(p.a) + std::fabs(p.b * fit.beta) + std::fabs(fit.alpha);
        scale = m > scale ? m : scale;
    }
    const std::size_t k = adf_lags + 1;
    // The regression has n - k rows and k unknowns, so n - 2k must stay positive as the divisor of
    // the residual variance.
    const double stat = n > 2 * k ? adf_stat(n, scale) : 0.0;
    return std::array<double, 3>{fit.beta, e[n - 1], stat};
}

// Regresses each residual's change on the level before it and the p previous changes, without an
// intercept, and returns the level's coefficient over its standard error. Answers 0.0 when a solve
// fails or the variance is not positive.
double Cointegration::adf_stat(std::size_t n, double scale) {
    const std::size_t p = adf_lags;
    const std::size_t k = p + 1;
    const double* e = residuals.get();
    double* xtx = scratch.get();
    double* m = xtx + k * k;
    double* xty = m + k * k;
    double* rhs = xty + k;
    double* g = rhs + k;
    double* v = g + k;
    double* row = v + k;
    auto fill_row = [&](std::size_t t) {
        row[0] = e[t - 1];
        for (std::size_t j = 1; j <= p; ++j) row[j] = e[t - j] - e[t - j - 1];
    };
    clear_normal_equations(xtx, xty, k);
    // Row t reads back to e[t - p - 1], so k = p + 1 is the first row that stays inside the
    // buffer.
    for (std::size_t t = k; t < n; ++t) {
        fill_row(t);
        add_normal_row(xtx, xty, row, e[t] - e[t - 1], k);
    }
    mirror_normal_matrix(xtx, k);

    const std::size_t rows = n - k;
    const double tolerance = normal_pivot_tolerance(rows, k);
    const double noise = RESIDUAL_ROUNDING * scale;
    const double floor = static_cast<double>(rows) * (noise * noise);
    // Solve on copies: xtx is needed again for the second solve.
    for (std::size_t i = 0; i < k * k; ++i) m[i] = xtx[i];
    for (std::size_t i = 0; i < k; ++i) rhs[i] = xty[i];
    if (!solve_normal_equations(m, rhs, g, k, tolerance, floor)) return 0.0;
    const double gamma = g[0];
    double ssr = 0.0;
    for (std::size_t t = k; t < n; ++t) {
        fill_row(t);
        const double r = fit_residual(row, g, e[t] - e[t - 1], k);
        ssr = ssr + r * r;
    }
    // The first diagonal element of the inverse; the same pivots as above.
    for (std::size_t i = 0; i < k * k; ++i) m[i] = xtx[i];
    // Solving against the first unit vector gives the inverse's first column, so v[0] scales the
    // error variance into that of gamma.
    for (std::size_t i = 0; i < k; ++i) rhs[i] = i == 0 ? 1.0 : 0.0;
    if (!solve_normal_equations(m, rhs, v, k, tolerance, floor)) return 0.0;
    const double var_gamma = (ssr / static_cast<double>(n - 2 * k)) * v[0];
    if (var_gamma <= 0.0) return 0.0;
    return gamma / std::sqrt(var_gamma);
}

}  // namespace brenzo::core
