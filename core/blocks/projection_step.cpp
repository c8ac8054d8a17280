/*
 * Keeps the last n highs and lows, fits a line to each, and carries every bar along that slope to
 * the newest bar to find the extremes. The index sums depend on the period alone, so they are
 * computed once at construction and reused by both regressions. A step evicts, appends, and
 * answers only on full rings, which the regression asserts.
 */
#include "core/blocks/projection_step.hpp"

#include <limits>

#include "core/numeric.hpp"

namespace brenzo::core {

Result<ProjectionState> projection_state_new(std::size_t period) {
    // With one bar the slope's denominator, n * sum_xx - sum_x^2, would be 0.
    if (period < 2) return CoreError::invalid_period("projection bands need period >= 2");
    if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    ProjectionState s;
    s.highs = Ring<double>(period);
    s.lows = Ring<double>(period);
    s.period = period;
    const double n = static_cast<double>(period);
    const double span = (n - 1.0) * n;
    s.sum_x = 0.5 * span;
    s.sum_xx = ((2.0 * n - 1.0) * span) / 6.0;
    return s;
}

double projection_regression(const ProjectionState& s, const Ring<double>& ring) {
    const std::size_t m = ring.size();
    BRZ_ASSERT(m == s.period, "projection window is full");
    const double n = static_cast<double>(s.period);
    double total = -0.0;
    for (std::size_t i = 0; i < m; ++i) total = total + ring[i];
    const double mean = total / n;
    double sxy = 0.0, sy = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
        // Taking the mean off leaves the slope unchanged but keeps the products small at high
        // prices; sy is then 0 apart from rounding.
        const double e = ring[i] - mean;
        sxy = sxy + static_cast<double>(i) * e;
        sy = sy + e;
    }
    return (n * sxy - s.sum_x * sy) / (n * s.sum_xx - s.sum_x * s.sum_x);
}

std::optional<ProjectionBands> projection_bands_step(ProjectionState& s, double high, double low) {
    if (s.highs.full()) {
        s.highs.pop_front();
        s.lows.pop_front();
    }
    s.highs.push_back(high);
    s.lows.push_back(low);
    if (!s.highs.full()) return std::nullopt;
    const double b_high = projection_regression(s, s.highs);
    const double b_low = projection_regression(s, s.lows);
    const double newest = static_cast<double>(s.period - 1);
    double upper = -std::numeric_limits<double>::infinity();
    double lower = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < s.period; ++i) {
        const double k = newest - static_cast<double>(i);  // bars from bar i to the newest
        // The newest bar has k = 0, so its own high and low enter unprojected.
        const double ph = s.highs[i] + k * b_high;
        const double pl = s.lows[i] + k * b_low;
        if (upper < ph) upper = ph;
        if (pl < lower) lower = pl;
    }
    return ProjectionBands{upper, midpoint(upper, lower), lower};
}

}  // namespace brenzo::core
