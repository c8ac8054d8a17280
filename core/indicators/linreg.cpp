/*
 * Keeps a least-squares fit over a rolling window by updating sums of deviations from an anchor.
 * push drops the oldest value, adds the new one and recomputes the sums from the window when they
 * are due or have lost accuracy; regression_line turns the sums into a slope and intercept, which
 * regression_endpoint_step evaluates at the newest value.
 */
#include "core/indicators/linreg.hpp"

#include "core/traits.hpp"

namespace brenzo::core {

RollingRegression::RollingRegression(std::size_t n) : window(n), period(n) {
    const double nf = static_cast<double>(n);
    const double span = (nf - 1.0) * nf;
    sum_x = span * 0.5;
    const double sxx = ((2.0 * nf - 1.0) * span) / 6.0;
    // For n = 3 the index sum is 3 and the sum of squares 5, so this is 5 * 3 - 9 = 6.
    denominator = sxx * nf - sum_x * sum_x;
}

bool RollingRegression::push(double x) {
    if (!is_finite(x)) return false;
    // The run is counted before x is pushed, while back() is still the previous value.
    run = next_run(run, window.empty() ? nullptr : &window.back(), x, period + 1);
    if (window.full()) {
        // Dropping index 0 lowers every remaining index by one, which lowers
        // the weighted sum by the sum of the remaining deviations.
        const double d = window.pop_front() - anchor;
        const double y = sum_y;
        // Deviations 1, 2, 4 have a weighted sum of 10 and a plain sum of 7; dropping the 1 gives
        // 1 + (10 - 7) = 4, which is 0 * 2 + 1 * 4.
        sum_xy = d + (sum_xy - y);
        sum_y = y - d;
        sum_yy = sum_yy - d * d;
    }
    const double i = static_cast<double>(window.size());
    window.push_back(x);
    if (!anchored) {
        anchor = x;
        anchored = true;
    }
    const double d = x - anchor;
    sum_y = d + sum_y;
    sum_xy = (i * d) + sum_xy;
    sum_yy = d * d + sum_yy;
    if (sum_yy > peak) peak = sum_yy;
    if (++since_rebuild >= period) rebuild();
    const bool heal = guard.heal_due(is_finite(sum_y) && is_finite(sum_xy) && is_finite(sum_yy), period);
    const bool lost = !guard.idle && spread_lost(sum_y, sum_yy, peak, static_cast<double>(period), SPREAD_TOLERANCE_SQUARES);
    // The run count goes on to period + 1, so a long flat stretch recentres for flatness once,
    // when it first fills the window.
    if (heal || (window.full() && (run == period || lost))) recentre();
    return true;
}

void RollingRegression::rebuild() {
    recentre();
    since_rebuild = 0;
}

void RollingRegression::recentre() {
    const std::size_t m = window.size();
    // A flat window uses its own value as the mean, since a divided total could round and leave
    // deviations that are not zero.
    double mean = window.back();
    if (run < m) {
        double total = 0.0;
        for (std::size_t k = 0; k < m; ++k) total = total + window[k];
        mean = total / static_cast<double>(m);
    }
    anchor = mean;
    anchored = true;
    double y = 0.0, xy = 0.0, yy = 0.0;
    for (std::size_t k = 0; k < m; ++k) {
        const double e = window[k] - mean;
        y = y + e;
        xy = xy + static_cast<double>(k) * e;
        yy = yy + e * e;
    }
    sum_y = y;
    sum_xy = xy;
    sum_yy = yy;
    peak = yy;
    // If even fresh sums fail the spread test, recomputing again would not help, so push ignores
    // that test until the next recompute.
    guard.idle = spread_lost(y, yy, yy, static_cast<double>(m), SPREAD_TOLERANCE_SQUARES);
}

void RollingRegression::reset() {
    window.clear();
    anchor = 0.0;
    sum_y = 0.0;
    sum_xy = 0.0;
    sum_yy = 0.0;
    since_rebuild = 0;
    anchored = false;
    peak = 0.0;
    run = 0;
    guard.reset();
}

RegressionLine regression_line(const RollingRegression& r) {
    const double n = static_cast<double>(r.period);
    const double b = (n * r.sum_xy - r.sum_x * r.sum_y) / r.denominator;
    // The anchor cancels from the slope and returns here.
    const double a = r.anchor + (r.sum_y - r.sum_x * b) / n;
    return {b, a};
}

std::optional<double> regression_endpoint_step(RollingRegression& r, double x) {
    if (!r.push(x) || !r.full()) return std::nullopt;
    const RegressionLine line = regression_line(r);
    const double n = static_cast<double>(r.period);
    return ((n + -1.0) * line.slope) + line.intercept;
}

}  // namespace brenzo::core
