/*
 * Computes the average true range over whole columns and leaves the state ready for further single
 * steps. Both kernels seed from a plain mean of the first period of true ranges, then smooth row
 * by row. The fast one hands the smoothing to a dispatched routine when its input qualifies and
 * otherwise falls back to the batch kernel, which itself steps bar by bar if the state is not
 * fresh or the input is short.
 */
#include "core/indicators/atr.hpp"

#include <cmath>

#include "core/assert.hpp"
#include "core/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {

constexpr const char* LENGTH_TEXT = "high, low, close and the output must be equal length";

// Needs at least p rows and p of 1 or more. The first bar has no previous close, so its range is
// high minus low. Row p - 1 is left for the caller, who divides the sum.
void seed_rows(const AtrState& s, const double* high, const double* low, const double* close, double* out,
               double& sum_out) {
    const std::size_t p = s.period;
    for (std::size_t i = 0; i + 1 < p; ++i) out[i] = NO_VALUE;
    double sum = high[0] - low[0];
    for (std::size_t i = 1; i < p; ++i) sum = sum + true_range(high[i], low[i], close[i - 1]);
    sum_out = sum;
}

// Writes back what the loops held in locals; without it a later step would not continue from the
// last row.
void finish(AtrState& s, double last_close, double sum, double v) {
    s.prev_close = last_close;
    s.seed_sum = sum;
    s.seed_count = s.period;
    s.value_ = v;
    s.seeded = true;
}

}  // namespace

Result<Atr> Atr::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Atr{AtrState(period)};
}

void atr_batch_kernel(AtrState& s, const double* high, const double* low, const double* close,
                      std::size_t n, double* out, std::size_t out_n) {
    BRZ_ASSERT(n == out_n, LENGTH_TEXT);
    const std::size_t p = s.period;
    if (!(s.fresh() && n >= p)) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::optional<double> v = s.step(high[i], low[i], close[i]);
            out[i] = v ? *v : NO_VALUE;
        }
        return;
    }
    double sum;
    seed_rows(s, high, low, close, out, sum);
    double v = sum / static_cast<double>(p);
    out[p - 1] = v;
    const double a = s.n_minus_1, r = s.recip;
    for (std::size_t i = p; i < n; ++i) {
        // Fusing the multiply and add rounds once before the scaling by r; separate operations
        // could give different last bits.
        v = std::fma(v, a, true_range(high[i], low[i], close[i - 1])) * r;
        out[i] = v;
    }
    finish(s, close[n - 1], sum, v);
}

void atr_fast_kernel(AtrState& s, const double* high, const double* low, const double* close,
                     std::size_t n, double* out, std::size_t out_n) {
    BRZ_ASSERT(n == out_n, LENGTH_TEXT);
    const std::size_t p = s.period;
    // Any earlier bar, whether part of a seed or only a previous close, rules out the fast path,
    // because seed_rows starts from nothing.
    const bool eligible = !s.seeded && s.seed_count == 0 && n >= p && !s.prev_close &&
                          fast_input_bounded(high, n) && fast_input_bounded(low, n) &&
                          fast_input_bounded(close, n);
    if (!eligible) {
        atr_batch_kernel(s, high, low, close, n, out, out_n);
        return;
    }
    double sum;
    seed_rows(s, high, low, close, out, sum);
    const double y = sum / static_cast<double>(p);
    out[p - 1] = y;
    const double c = s.recip;
    // Multiplying out (v * a + range) * c gives v * lambda + range * c, so the decay can be
    // computed once.
    const double lambda = s.recip * s.n_minus_1;
    const double last = fast::atr(high, low, close, p, n, c, lambda, y, out);
    finish(s, close[n - 1], sum, last);
}

}  // namespace brenzo::core
