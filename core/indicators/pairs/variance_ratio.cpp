/*
 * Compares the spread's q-bar changes with its one-bar changes, recomputed from the window on
 * every answer. The one-bar changes go into the scratch array first, and both variances are then
 * read from it.
 */
#include "core/indicators/pairs/variance_ratio.hpp"

#include "core/blocks/period_checks.hpp"

namespace brenzo::core {

Result<VarianceRatio> VarianceRatio::create(std::size_t period, std::size_t q) {
    if (q < 2) return CoreError::invalid_period("variance ratio needs q >= 2");
    if (q > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    // q is already bounded here, so q + 2 cannot wrap. The minimum leaves q + 1 changes, hence at
    // least two overlapping q-bar sums.
    if (period < q + 2) return CoreError::invalid_period("variance ratio needs period >= q + 2");
    if (Status e = check_window_limits(period)) return *e;
    VarianceRatio v;
    v.w = SpreadWindow(period);
    v.changes.reset(new double[period]);
    v.q = q;
    return v;
}

double VarianceRatio::ratio() {
    const std::size_t j = w.period() - 1;
    double* r = changes.get();
    for (std::size_t i = 0; i < j; ++i) r[i] = w[i + 1] - w[i];
    const double jf = static_cast<double>(j);
    double sum = -0.0;
    for (std::size_t i = 0; i < j; ++i) sum = sum + r[i];
    const double mu = sum / jf;
    double sq = -0.0;
    for (std::size_t i = 0; i < j; ++i) {
        const double d = r[i] - mu;
        sq = sq + d * d;
    }
    const double v1 = sq / jf;
    if (!(v1 > 0.0)) return 1.0;
    const double qf = static_cast<double>(q);
    const double centre = mu * qf;
    double acc = 0.0;
    for (std::size_t t = 0; t + q <= j; ++t) {
        double long_change = -0.0;
        for (std::size_t i = t; i < t + q; ++i) long_change = long_change + r[i];
        const double d = long_change - centre;
        acc = acc + d * d;
    }
    const double count = static_cast<double>(j - q + 1);
    // Spreads 0, 1, 3, 6 with q = 2: changes 1, 2, 3, v1 = 2/3, sums 3 and 5 around 4, ratio 1 /
    // (4/3) = 0.75.
    return (acc / count) / (v1 * qf);
}

}  // namespace brenzo::core
