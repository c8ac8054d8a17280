/*
 * Smooths a series by seeding with the plain mean of the first `period` values and then moving the
 * average 1/period of the way to each new value, one value at a time or over a whole array.
 */
#include "core/indicators/smma.hpp"

#include "core/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<Smma> Smma::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    Smma s;
    s.period_ = period;
    return s;
}

std::optional<double> Smma::update(double x) {
    // A skipped value leaves the seed count and the average untouched.
    if (!is_finite(x)) return std::nullopt;
    const double n = static_cast<double>(period_);
    if (held) {
        value_ = (x + (n - 1.0) * value_) / n;
        return value_;
    }
    ++seed_count;
    seed_sum = seed_sum + x;
    if (seed_count < period_) return std::nullopt;
    value_ = seed_sum / static_cast<double>(seed_count);
    held = true;
    return value_;
}


void Smma::batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n) {
    smma_fast_kernel(*this, in, n, out, out_n);
}

void smma_fast_kernel(Smma& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period_;
    if (!(s.seed_count == 0 && !s.held && n >= p && fast_input_bounded(in, n))) {
        default_batch_loop(s, in, n, out, out_n);
        return;
    }
    const double pf = static_cast<double>(p);
    double sum = 0.0;
    for (std::size_t i = 0; i < p; ++i) {
        sum = sum + in[i];
        out[i] = NO_VALUE;
    }
    const double seed = sum / pf;
    out[p - 1] = seed;
    // The update split into two weights: for period 3, average 2 and input 5, (5 + 2 * 2) / 3 = 3
    // becomes 5 * 1/3 + 2 * 2/3.
    const double g = 1.0 / pf;
    const double h = (pf - 1.0) / pf;
    const double last = fast::ema(in, p, n, g, h, seed, out);
    // Leaves the seed fields as update() would, so later values continue from the average.
    s.seed_count = p;
    s.seed_sum = sum;
    s.value_ = last;
    s.held = true;
}

}  // namespace brenzo::core
