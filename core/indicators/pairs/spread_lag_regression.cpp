/*
 * Refits the slope in two passes over the window, the first for the means and the flat test, the
 * second for the centred sums, so nothing carries over between calls.
 */
#include "core/indicators/pairs/spread_lag_regression.hpp"

namespace brenzo::core {

std::optional<double> spread_lag_slope(const SpreadWindow& w, bool change) {
    const std::size_t m = w.period() - 1;
    auto y_at = [&](std::size_t i) { return change ? w[i + 1] - w[i] : w[i + 1]; };
    const double x0 = w[0];
    bool flat = true;
    double sx = 0.0, sy = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        const double x = w[i];
        flat = flat && x == x0;
        sx = sx + x;
        sy = sy + y_at(i);
    }
    if (flat) return std::nullopt;
    const double mf = static_cast<double>(m);
    const double mx = sx / mf;
    const double my = sy / mf;
    double sxx = 0.0, sxy = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        const double dx = w[i] - mx;
        sxx = sxx + dx * dx;
        sxy = sxy + dx * (y_at(i) - my);
    }
    double v = sxx / mf;
    if (v != v) v = 0.0;
    if (!(v > 0.0)) return std::nullopt;
    // Spreads 1, -1, 1 at level: sxx = 2, sxy = -2, m = 2, slope -1.
    return (sxy / mf) / v;
}

}  // namespace brenzo::core
