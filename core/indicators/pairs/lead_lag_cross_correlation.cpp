#include "core/indicators/pairs/lead_lag_cross_correlation.hpp"

#include <cmath>
#include <cstdint>

#include "core/blocks/decimal_ties.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/blocks/window_mean.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<LeadLagCrossCorrelation> LeadLagCrossCorrelation::create(std::size_t window, std::size_t max_lag) {
    if (window < 2) return CoreError::invalid_period("lead-lag cross-correlation needs window >= 2");
    if (window > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    if (max_lag == 0) return CoreError::invalid_period("lead-lag cross-correlation needs max_lag >= 1");
    // The shifts are signed; window + 2 * max_lag must fit them too.
    if (max_lag > (static_cast<std::size_t>(PTRDIFF_MAX) - window) / 2)
        return CoreError::invalid_period("lead-lag cross-correlation history window + 2*max_lag is too large");
    if (Status e = check_window_limits(max_lag)) return *e;
    LeadLagCrossCorrelation c;
    c.history = Ring<CoMomentPair>(window + 2 * max_lag);
    c.window = window;
    c.max_lag = max_lag;
    c.dx.assign(window, 0.0);
    return c;
}

// Pairs k = 0 .. window - 1 join a[max_lag + k] with b[max_lag + shift + k].
//
// The bound of r: each value is within ROUNDOFF of its decimal (relative to
// the window's largest magnitude M, at most |mean| + sqrt(S)), the mean within n ROUNDOFF M more, so
// each deviation is within e = (n + 4) ROUNDOFF M of the exact one; through
// the sums (sum |dx| <= sqrt(n Sxx)) that moves r by at most
// 2 sqrt(n) (ex / sqrt(Sxx) + ey / sqrt(Syy)), and the sums' own rounding by
// (2 n + 4) ROUNDOFF; doubled. Relative throughout: the same data times 2^k
// tie alike.
LeadLagCrossCorrelation::Fixed LeadLagCrossCorrelation::fixed_side() {
    const std::size_t n = window;
    const std::size_t xa = max_lag;
    WindowMean sx(0.0, history[xa].a);
    for (std::size_t k = 0; k < n; ++k) sx.add(history[xa + k].a);
    const double mx = sx.mean(n);
    double sxx = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double d = history[xa + k].a - mx;
        dx[k] = d;
        sxx = sxx + d * d;
    }
    return {mx, sxx};
}

LeadLagCrossCorrelation::Shifted LeadLagCrossCorrelation::correlation_at(std::ptrdiff_t shift,
                                                                         const Fixed& x) const {
    const std::size_t n = window;
    const std::size_t yb = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(max_lag) + shift);
    WindowMean sy(0.0, history[yb].b);
    for (std::size_t k = 0; k < n; ++k) sy.add(history[yb + k].b);
    const double nf = static_cast<double>(n);
    const double my = sy.mean(n);
    double syy = 0.0, sxy = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double dy = history[yb + k].b - my;
        syy = syy + dy * dy;
        sxy = sxy + dx[k] * dy;
    }
    // Centred sums: the readout's shifted sums with zero first moments.
    const double r = correlation_readout(0.0, 0.0, x.sxx, syy, sxy, nf);
    return {r, x.mx, my, x.sxx, syy, nf};
}

double LeadLagCrossCorrelation::Shifted::bound() const {
    if (r == 0.0) return 0.0;
    // M over the root of the centred sum, at most |mean| / sqrt(S) + 1 (no
    // deviation exceeds sqrt(S)).
    const double e = (n + 4.0) * ROUNDOFF;
    const double reach = (std::fabs(mx) / std::sqrt(sxx) + 1.0) + (std::fabs(my) / std::sqrt(syy) + 1.0);
    return 4.0 * std::sqrt(n) * e * reach + (4.0 * n + 8.0) * ROUNDOFF;
}

std::optional<LeadLagCrossCorrelation::Answer> LeadLagCrossCorrelation::update(double a, double b) {
    if (!is_finite(a) || !is_finite(b)) return std::nullopt;
    if (history.full()) history.pop_front();
    history.push_back({a, b});
    if (!history.full()) return std::nullopt;
    std::ptrdiff_t best_lag = 0;
    const Fixed x = fixed_side();
    Shifted best = correlation_at(0, x);
    // The best's bound, formed the first time a shift comes above it.
    double best_bound = NO_VALUE;
    const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(max_lag);
    for (std::ptrdiff_t u = 1; u <= m; ++u) {
        for (std::ptrdiff_t s : {-u, u}) {
            const Shifted c = correlation_at(s, x);
            // Beyond both bounds: within them the shifts tie (a shift not
            // above the best in plain doubles is not above it beyond them).
            if (std::fabs(c.r) > std::fabs(best.r)) [[unlikely]] {
                if (best_bound != best_bound) best_bound = best.bound();
                const double cb = c.bound();
                if (std::fabs(c.r) - std::fabs(best.r) > cb + best_bound) {
                    best = c;
                    best_bound = cb;
                    best_lag = s;
                }
            }
        }
    }
    return Answer{static_cast<std::int64_t>(best_lag), best.r};
}

}  // namespace brenzo::core
