/*
 * Keeps the sums of a sliding least-squares fit exact and in step with its window. The constructor
 * fixes the terms that depend on the length alone, and recentre recomputes the others from the
 * stored values. The inline push in the header calls it on schedule through rebuild, or through
 * settle when its cheap tests raise a doubt. regression_laps hands the same state to a batch
 * kernel and takes it back.
 */
#include "core/blocks/linreg.hpp"

#include "core/fast/dispatch.hpp"

namespace brenzo::core {

// For n = 3, span is 6, sum_x 3, sxx 30 / 6 = 5 and the denominator 5 * 3 - 9 = 6.
RollingRegression::RollingRegression(std::size_t n) : window(n), period(n) {
    const double nf = static_cast<double>(n);
    const double span = (nf - 1.0) * nf;
    sum_x = span * 0.5;
    const double sxx = ((2.0 * nf - 1.0) * span) / 6.0;
    denominator = sxx * nf - sum_x * sum_x;
}

void RollingRegression::recentre() {
    const std::size_t m = window.size();
    // Needs a non-empty window. A flat one takes its own value as mean, so each deviation is
    // exactly zero.
    double mean = window.back();
    if (!watch.flat(m)) {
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
    const double mf = static_cast<double>(m);
    guard.idle = watch.recomputed(y, yy, mf, mf * SPREAD_TOLERANCE_SQUARES);
}

// Leaves since_rebuild alone, so the scheduled rebuild still falls due on its usual step.
void RollingRegression::settle() {
    const bool finite = both_finite(sum_y, sum_yy) && both_finite(sum_xy, 0.0);
    const double nf = static_cast<double>(period);
    const bool lost = sum_yy * nf - sum_y * sum_y < watch.floor;
    if (guard.recompute_due(finite, window.full(), watch.run == period || two.just_two(period), lost, period))
        recentre();
}

void RollingRegression::reset() {
    window.clear();
    anchor = 0.0;
    sum_y = 0.0;
    sum_xy = 0.0;
    sum_yy = 0.0;
    since_rebuild = 0;
    anchored = false;
    watch.reset();
    two.reset();
    guard.reset();
}

std::size_t regression_laps(RollingRegression& r, const double* x, std::size_t n, RegressionReadout kind, double* u,
                            double* out) {
    const std::size_t p = r.period;
    const double fit[2] = {r.sum_x, r.denominator};
    double state[6] = {r.anchor, r.sum_y, r.sum_xy, r.sum_yy, r.watch.floor, static_cast<double>(r.watch.run)};
    const std::size_t k = fast::regression_laps(x, n, p, SPREAD_TOLERANCE_SQUARES, static_cast<int>(kind), fit, state,
                                                u, out);
    // Nothing taken: r stays as it was.
    if (k == 0) return 0;
    r.anchor = state[0];
    r.sum_y = state[1];
    r.sum_xy = state[2];
    r.sum_yy = state[3];
    lap_window(r.window, r.watch, r.guard, x + k - p, p, state[5], state[4], state[1], state[3]);
    // Starts one value before the new window, hence p + 1 values.
    r.two.found(x + k - p - 1, p + 1, p);
    return k;
}

}  // namespace brenzo::core
