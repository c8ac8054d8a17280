/*
 * Validates the parameters of a sample entropy window and computes its answer. create allocates
 * the ring and a scratch array of the same length once; readout copies the ring into it, derives
 * the tolerance r from the population deviation, and then compares every pair of templates, so its
 * cost grows with the square of the period.
 */
#include "core/blocks/period_checks.hpp"
#include "core/blocks/window_mean.hpp"
#include "core/indicators/statistics/sampleent.hpp"

#include <cmath>
#include <cstdint>

#include "core/traits.hpp"

namespace brenzo::core {

Result<SampleEntropy> SampleEntropy::create(std::size_t period, std::size_t m, double r_factor) {
    if (Status e = check_periods(period, m)) return *e;
    // period < m + 2, without forming m + 2.
    if (period < 2 || period - 2 < m) return CoreError::invalid_period("sample entropy needs period >= m + 2");
    if (Status e = check_window_limits(period)) return *e;
    if (!is_finite(r_factor) || !(r_factor > 0.0))
        return CoreError::invalid_parameter("sample entropy r_factor must be finite and positive");
    SampleEntropy s;
    s.ring = Ring<double>(period);
    s.scratch.reset(new double[period]);
    s.m = m;
    s.r_factor = r_factor;
    return s;
}

double SampleEntropy::readout() {
    const std::size_t n = ring.size();
    double* const x = scratch.get();
    for (std::size_t i = 0; i < n; ++i) x[i] = ring[i];
    const double nf = static_cast<double>(n);
    WindowMean sum(-0.0, x[0]);
    for (std::size_t i = 0; i < n; ++i) sum.add(x[i]);
    const double mean = sum.mean(n);
    double ss = -0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = x[i] - mean;
        ss = ss + d * d;
    }
    double var = ss / nf;
    // Written as a negation so that a NaN variance also becomes 0 and takes the flat-window
    // answer.
    if (!(var > 0.0)) var = 0.0;
    if (var == 0.0) return 0.0;
    const double r = std::sqrt(var) * r_factor;
    // Template starts 0 .. n - m - 1 for both lengths.
    const std::size_t starts = n - m;
    std::uint64_t b = 0, a = 0;
    for (std::size_t i = 0; i < starts; ++i) {
        for (std::size_t j = i + 1; j < starts; ++j) {
            std::size_t k = 0;
            while (k < m && !(std::fabs(x[i + k] - x[j + k]) > r)) ++k;
            if (k < m) continue;
            ++b;
            if (std::fabs(x[i + m] - x[j + m]) <= r) ++a;
        }
    }
    if (b == 0) return 0.0;
    if (a == 0) return std::log(static_cast<double>(b));
    // For 1, 2, 1, 2, 1, 1 with m = 1 and r_factor 0.2, r is about 0.09: four pairs match, two
    // still match extended, and the answer is -ln(2 / 4) = 0.693.
    return -std::log(static_cast<double>(a) / static_cast<double>(b));
}

}  // namespace brenzo::core
