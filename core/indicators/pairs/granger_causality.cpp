#include "core/indicators/pairs/granger_causality.hpp"

#include <utility>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/pairs/normal_equations.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<GrangerCausality> GrangerCausality::create(std::size_t period, std::size_t lag) {
    if (lag == 0) return CoreError::invalid_period("granger causality needs lag >= 1");
    if (lag > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    if (period < 3 * lag + 2) return CoreError::invalid_period("granger causality needs period >= 3*lag + 2");
    if (Status e = check_window_limits(period)) return *e;
    // The fit's scratch, k * k + 3 * k values, is held to the memory of one
    // window (k is at most 2^25 + 1 here, so k + 3 cannot wrap).
    const std::size_t k = 2 * lag + 1;
    if (!fits_window_memory(k, k + 4)) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    GrangerCausality g;
    g.ring = Ring<CoMomentPair>(period);
    g.lag = lag;
    g.scratch.reset(new double[k * k + 4 * k]);
    return g;
}

// (1, a[t-1] .. a[t-lag], b[t-1] .. b[t-lag]).
void GrangerCausality::fill_row(std::size_t t, double* row) const {
    row[0] = 1.0;
    for (std::size_t j = 1; j <= lag; ++j) {
        row[j] = ring[t - j].a;
        row[lag + j] = ring[t - j].b;
    }
}

std::optional<double> GrangerCausality::fit(std::size_t k) {
    const std::size_t n = ring.capacity();
    const std::size_t wide = 2 * lag + 1;
    double* m = scratch.get();
    double* rhs = m + wide * wide;
    double* x = rhs + wide;
    double* row = x + wide;
    double* before = row + wide;
    // The rows that differ from the one before them, and the first: at
    // least as many as the distinct rows (a halt repeats one row); without
    // and with their responses.
    std::size_t distinct = 0, distinct_with_response = 0;
    clear_normal_equations(m, rhs, k);
    for (std::size_t t = lag; t < n; ++t) {
        fill_row(t, row);
        bool same = t > lag;
        for (std::size_t j = 0; j < k && same; ++j) same = row[j] == before[j];
        distinct += !same;
        distinct_with_response += !(same && ring[t].a == ring[t - 1].a);
        add_normal_row(m, rhs, row, ring[t].a, k);
        std::swap(row, before);
    }
    // Fewer distinct rows than parameters: singular, whatever rounding
    // leaves of the pivots.
    if (distinct < k) return std::nullopt;
    mirror_normal_matrix(m, k);
    const std::size_t rows = n - lag;
    if (!solve_normal_equations(m, rhs, x, k, normal_pivot_tolerance(rows, k), 0.0)) return std::nullopt;
    // As many, each with one response: the fit passes through every row, and
    // its residual is rounding.
    if (distinct_with_response == k) return 0.0;
    double ssr = 0.0;
    for (std::size_t t = lag; t < n; ++t) {
        fill_row(t, row);
        const double r = fit_residual(row, x, ring[t].a, k);
        ssr = ssr + r * r;
    }
    return ssr;
}

std::optional<double> GrangerCausality::update(double a, double b) {
    if (!is_finite(a) || !is_finite(b)) return std::nullopt;
    if (ring.full()) ring.pop_front();
    ring.push_back({a, b});
    if (!ring.full()) return std::nullopt;
    const std::optional<double> restricted = fit(lag + 1);
    if (!restricted) return 0.0;
    const std::optional<double> unrestricted = fit(2 * lag + 1);
    if (!unrestricted) return 0.0;
    const double p = static_cast<double>(lag);
    const double d = static_cast<double>(ring.capacity() - 3 * lag - 1);
    const double f = ((*restricted - *unrestricted) / p) / (*unrestricted / d);
    return f >= 0.0 ? f : 0.0;
}

}  // namespace brenzo::core
