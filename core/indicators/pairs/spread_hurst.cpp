#include "core/indicators/pairs/spread_hurst.hpp"

#include <cmath>

#include "core/blocks/period_checks.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

Result<SpreadHurst> SpreadHurst::create(std::size_t period) {
    if (Status e = check_min_period(period, 8, "spread Hurst needs period >= 8")) return *e;
    SpreadHurst h;
    h.w = SpreadWindow(period);
    h.largest_lag = period / 4;
    h.log_lag.reset(new double[h.largest_lag]);
    h.xs.reset(new double[h.largest_lag]);
    h.ys.reset(new double[h.largest_lag]);
    for (std::size_t k = 1; k <= h.largest_lag; ++k) h.log_lag[k - 1] = std::log(static_cast<double>(k));
    return h;
}

double SpreadHurst::exponent() {
    const std::size_t n = w.period();
    std::size_t p = 0;
    // The logs are of the mean squares over the first recorded one: a shift
    // that leaves the slope, and that makes the logs those of ratios, which
    // the same prices times 2^k give bit for bit alike.
    double first = 0.0;
    for (std::size_t k = 1; k <= largest_lag; ++k) {
        double sum = 0.0;
        for (std::size_t i = 0; i + k < n; ++i) {
            const double d = w[i + k] - w[i];
            sum = sum + d * d;
        }
        const double ms = sum / static_cast<double>(n - k);
        if (ms > 0.0) {
            if (p == 0) first = ms;
            xs[p] = log_lag[k - 1];
            ys[p] = std::log(ms / first);
            ++p;
        }
    }
    if (p < 2) return 0.5;
    const double pf = static_cast<double>(p);
    double sx = -0.0, sy = -0.0;
    for (std::size_t j = 0; j < p; ++j) {
        sx = sx + xs[j];
        sy = sy + ys[j];
    }
    const double mx = sx / pf;
    const double my = sy / pf;
    double sxx = 0.0, sxy = 0.0;
    for (std::size_t j = 0; j < p; ++j) {
        const double dx = xs[j] - mx;
        sxx = sxx + dx * dx;
        sxy = sxy + dx * (ys[j] - my);
    }
    const double h = (sxy / sxx) * 0.5;
    // A window holding an overflowed spread gives NaN, which the limits send to 0.
    return min_of(max_of(h, 0.0), 1.0);
}

}  // namespace brenzo::core
