/*
 * Computes twice an exponential average minus the average of that average, value by value or over
 * a whole array. Both array routes check the lengths, write NO_VALUE where there is no answer yet
 * and leave the averages in the object, so streaming can go on after them. The fast route needs
 * fresh averages and enough bounded input, and otherwise hands the call to the exact route.
 */
#include "core/indicators/dema.hpp"

#include <cmath>

#include "core/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<Dema> Dema::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Dema{period, ExponentialAverage(period), ExponentialAverage(period)};
}

std::optional<double> Dema::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    const auto e1 = ema1.step(x);
    // A first average that is no longer finite ends the step here and never enters the second one.
    if (!e1 || !is_finite(*e1)) return std::nullopt;
    const auto e2 = ema2.step(*e1);
    if (!e2) return std::nullopt;
    return (*e1 + *e1) - *e2;
}

void Dema::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    std::size_t i = 0;
    for (; i < n && !(ema1.seeded && ema2.seeded); ++i) {
        auto v = update(in[i]);
        out[i] = v ? *v : NO_VALUE;
    }
    if (i == n) return;
    // Both averages seeded: the same steps without per-element dispatch.
    const double alpha = ema1.alpha, oma = ema1.one_minus_alpha;
    double e1 = ema1.value, e2 = ema2.value;
    fast::dema_exact_fma(in + i, n - i, alpha, oma, &e1, &e2, out + i);
    ema1.value = e1;
    ema2.value = e2;
}

void Dema::batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n) {
    dema_fast_kernel(*this, in, n, out, out_n);
}

void dema_fast_kernel(Dema& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period_;
    // The first average answers on input p and the second needs p of those answers: p = 3 gives 5.
    const std::size_t need = 2 * p - 1;
    if (!(s.ema1.fresh() && s.ema2.fresh() && n >= need && fast_input_bounded(in, n))) {
        s.batch(in, n, out, out_n);
        return;
    }
    const double pf = static_cast<double>(p);
    const double alpha = s.ema1.alpha;
    const double oma = s.ema1.one_minus_alpha;
    // The seeds, exactly as the streaming step forms them.
    double sum1 = -0.0;
    for (std::size_t i = 0; i < p; ++i) sum1 = in[i] + sum1;
    double e1 = sum1 / pf;
    // Adding -0.0 changes no value, not even the sign of a zero.
    double sum2 = e1 + -0.0;
    for (std::size_t i = p; i < need; ++i) {
        e1 = std::fma(alpha, in[i], oma * e1);
        sum2 = e1 + sum2;
    }
    double e2 = sum2 / pf;
    for (std::size_t i = 0; i + 1 < need; ++i) out[i] = NO_VALUE;
    out[need - 1] = (e1 + e1) - e2;
    // The rest: both averages in one sweep of the vectorised body.
    fast::dema_chain(in + need, n - need, alpha, oma, &e1, &e2, out + need);
    // With both averages marked seeded, a later batch() skips its element loop.
    s.ema1.value = e1;
    s.ema1.seeded = true;
    s.ema2.value = e2;
    s.ema2.seeded = true;
}

}  // namespace brenzo::core
