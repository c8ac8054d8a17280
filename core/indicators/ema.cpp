/*
 * Computes an exponential average value by value or over whole arrays, seeded with the mean of the
 * first period inputs. Both batch forms write the final state back into the ExponentialAverage, so
 * later calls continue from it. The fast form falls back to the exact one when its conditions
 * fail.
 */
#include "core/indicators/ema.hpp"

#include <cmath>

#include "core/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<Ema> Ema::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Ema{ExponentialAverage(period)};
}

std::optional<double> Ema::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    return avg.step(x);
}

void Ema::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    ema_batch_exact(avg, in, n, out, out_n);
}

void Ema::batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n) {
    ema_fast_kernel(avg, in, n, out, out_n);
}

void ema_batch_exact(ExponentialAverage& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    bool finite = true;
    for (std::size_t i = 0; i < n; ++i) finite &= is_finite(in[i]);
    // The straight loops below assume a seed starting at in[0] and no gaps; otherwise each value
    // is stepped, and a non-finite one yields NO_VALUE without touching the state.
    if (!(s.fresh() && finite)) {
        for (std::size_t i = 0; i < n; ++i) {
            const double x = in[i];
            std::optional<double> v = is_finite(x) ? s.step(x) : std::nullopt;
            out[i] = v ? *v : NO_VALUE;
        }
        return;
    }
    const std::size_t p = s.period;
    double sum = s.seed_sum;
    if (n < p) {
        for (std::size_t i = 0; i < n; ++i) {
            sum = in[i] + sum;
            out[i] = NO_VALUE;
        }
        // Keeps the partial seed so that a later call can complete it.
        s.seed_sum = sum;
        s.seed_count = n;
        return;
    }
    for (std::size_t i = 0; i < p; ++i) {
        sum = in[i] + sum;
        out[i] = NO_VALUE;
    }
    // With period 3, inputs 2, 4, 6 give two NO_VALUE entries, then 4.
    double v = sum / static_cast<double>(p);
    out[p - 1] = v;
    const double a = s.alpha, d = s.one_minus_alpha;
    for (std::size_t i = p; i < n; ++i) {
        // fma rounds the product and the addition once; writing them separately could change the
        // last bits.
        v = std::fma(a, in[i], d * v);
        out[i] = v;
    }
    s.value = v;
    s.seeded = true;
    s.seed_sum = sum;
    s.seed_count = p;
}

void ema_fast_kernel(ExponentialAverage& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period;
    if (!(n >= p && s.fresh() && fast_input_bounded(in, n))) {
        ema_batch_exact(s, in, n, out, out_n);
        return;
    }
    // Negative zero leaves every addend unchanged, even -0.0, which a start of 0.0 would turn into
    // +0.0.
    double sum = -0.0;
    for (std::size_t i = 0; i < p; ++i) {
        sum = in[i] + sum;
        out[i] = NO_VALUE;
    }
    const double y = sum / static_cast<double>(p);
    out[p - 1] = y;
    const double last = fast::ema(in, p, n, s.alpha, s.one_minus_alpha, y, out);
    s.value = last;
    s.seeded = true;
    s.seed_sum = sum;
    s.seed_count = p;
}

}  // namespace brenzo::core
