#include "core/indicators/risk/k_ratio.hpp"

#include <cmath>

#include "core/blocks/zero_spread.hpp"

namespace brenzo::core {

double k_ratio_regression(const Ring<double>& w) {
    const std::size_t n = w.size();
    const double nf = static_cast<double>(n);
    // The curve is straight when the returns after the first are all equal
    // (the first only sets where it starts), or equal as decimals (below).
    bool equal = true;
    double y = 0.0, total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        equal = equal && (i == 0 || w[i] == w[1]);
        y = y + w[i];
        total = total + y;
    }
    if (equal) return 0.0;
    const double x_mean = (1.0 + nf) * 0.5;
    const double y_mean = total / nf;
    double sxy = 0.0, sxx = 0.0;
    y = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        y = y + w[i];
        const double dx = static_cast<double>(i + 1) - x_mean;
        sxy = sxy + dx * (y - y_mean);
        sxx = sxx + dx * dx;
    }
    const double b = sxy / sxx;
    const double a = y_mean - x_mean * b;
    double sse = 0.0;
    y = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        y = y + w[i];
        const double e = y - (static_cast<double>(i + 1) * b + a);
        sse = sse + e * e;
    }
    if (sse <= 0.0) return 0.0;
    const double se2 = sse / (nf - 2.0) / sxx;
    if (se2 == 0.0) return 0.0;
    // Returns after the first equal as decimals draw a straight curve that
    // rounding bends by a few units: a standard error that small is looked
    // at in the window.
    if (variance_may_be_zero(se2, std::fabs(b)) && window_is_level(w, 1)) [[unlikely]]
        return 0.0;
    return b / std::sqrt(se2);
}

}  // namespace brenzo::core
