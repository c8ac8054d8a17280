/*
 * Produces a sliding mean for a whole array and leaves the RunningMean ready for further steps.
 * The exact path carries one sum, adding the new value and dropping the old, and sums the ring
 * afresh every RESEED_LAPS laps so that rounding error cannot pile up. The fast path gets its
 * means from fast::sma, then rebuilds ring and sum from the last inputs; it falls back to the
 * exact path when its conditions fail.
 */
#include "core/indicators/sma.hpp"

#include "core/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

double RunningMean::resum() const {
    // Adds a full ring from oldest to newest, starting at head. A start of 0.0 instead of -0.0
    // would turn a window of negative zeros into +0.0.
    double s = -0.0;
    for (std::size_t i = head; i < period; ++i) s = s + ring[i];
    for (std::size_t i = 0; i < head; ++i) s = s + ring[i];
    return s;
}

Result<Sma> Sma::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Sma{RunningMean(period)};
}

void Sma::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    sma_batch_exact(mean, in, n, out, out_n);
}

void Sma::batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n) {
    sma_fast_kernel(mean, in, n, out, out_n);
}

namespace {
bool all_finite(const double* x, std::size_t n) {
    bool ok = true;
    for (std::size_t i = 0; i < n; ++i) ok &= is_finite(x[i]);
    return ok;
}
}  // namespace

void sma_batch_exact(RunningMean& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    // The laps below begin at slot 0 and store each input unchecked, so a resumed state or a
    // non-finite value takes the step loop.
    if (!(s.fresh() && all_finite(in, n))) {
        for (std::size_t i = 0; i < n; ++i) {
            auto v = s.step(in[i]);
            out[i] = v ? *v : NO_VALUE;
        }
        return;
    }
    // Lap path: one chunk of `period` values per lap. From a fresh state the
    // ring is written in position order, so reseeds fall at chunk ends.
    const std::size_t p = s.period;
    const double pf = static_cast<double>(p);
    const std::size_t reseed_at = RESEED_LAPS * p;
    std::size_t i = 0;
    {
        const std::size_t len = n < p ? n : p;
        double sum = s.sum;
        for (std::size_t k = 0; k < len; ++k) {
            const double x = in[k];
            s.ring[k] = x;
            sum = x + sum;
            out[k] = NO_VALUE;
        }
        s.filled = len;
        s.sum = sum;
        if (len == p) out[p - 1] = sum / pf;
        i = len;
        s.since_reseed += len;
        if (s.since_reseed >= reseed_at) {
            double r = -0.0;
            for (std::size_t k = 0; k < p; ++k) r = r + s.ring[k];
            s.sum = r;
            s.since_reseed = 0;
            out[i - 1] = r / pf;
        }
    }
    double* ring = s.ring.data();
    while (i < n) {
        const std::size_t len = (n - i) < p ? (n - i) : p;
        double sum = s.sum;
        const double* x = in + i;
        double* o = out + i;
        for (std::size_t k = 0; k < len; ++k) {
            const double old = ring[k];
            ring[k] = x[k];
            sum = x[k] + (sum - old);
            o[k] = sum / pf;
        }
        s.sum = sum;
        i += len;
        s.since_reseed += len;
        // Reached only at the end of a full lap, when slot order is also age order; the lap's last
        // mean is rewritten from the new sum.
        if (s.since_reseed >= reseed_at) {
            double r = -0.0;
            for (std::size_t k = 0; k < p; ++k) r = r + ring[k];
            s.sum = r;
            s.since_reseed = 0;
            out[i - 1] = r / pf;
        }
    }
    // With period 3 and 8 inputs head is 2: the slots hold in[6], in[7], in[5], so slot 2 is the
    // oldest.
    s.head = n % p;
}

void sma_fast_kernel(RunningMean& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period;
    if (!(n >= p && s.fresh() && fast_input_bounded(in, n))) {
        sma_batch_exact(s, in, n, out, out_n);
        return;
    }
    for (std::size_t i = 0; i + 1 < p; ++i) out[i] = NO_VALUE;
    fast::sma(in, n, p, out);
    for (std::size_t k = n - p; k < n; ++k) s.ring[k % p] = in[k];
    s.head = n % p;
    s.filled = p;
    s.since_reseed = 0;
    // Reads the ring from head, so both must be set first.
    s.sum = s.resum();
}

}  // namespace brenzo::core
