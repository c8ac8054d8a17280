#include "core/indicators/volatility/atr.hpp"

#include <cmath>

#include "core/assert.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {

constexpr const char* LENGTH_TEXT = "high, low, close and the output must be equal length";
constexpr std::size_t BLOCK = FAST_BOUND_BLOCK;

// The seed of a fresh state over rows [0, p): NaN out, the plain sum of the
// first p true ranges (the first being high - low).
double seed_sum_of(const double* high, const double* low, const double* close, std::size_t p, double* out) {
    for (std::size_t i = 0; i + 1 < p; ++i) out[i] = NO_VALUE;
    double sum = high[0] - low[0];
    for (std::size_t i = 1; i < p; ++i) sum = sum + true_range(high[i], low[i], close[i - 1]);
    return sum;
}

void finish(AtrState& s, double last_close, double sum, double v) {
    s.prev_close = last_close;
    s.seed_sum = sum;
    s.seed_count = s.period;
    s.value_ = v;
    s.seeded = true;
}

bool block_bounded(const double* h, const double* l, const double* c, std::size_t m) {
    return fast::bounded(h, m, FAST_INPUT_BOUND) && fast::bounded(l, m, FAST_INPUT_BOUND) &&
           fast::bounded(c, m, FAST_INPUT_BOUND);
}

}  // namespace

Result<Atr> Atr::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Atr{AtrState(period)};
}

void atr_rows(AtrState& s, const double* high, const double* low, const double* close, std::size_t n,
              double* out) {
    std::size_t i = 0;
    for (; i < n && (!s.seeded || i == 0); ++i) {
        const std::optional<double> v = s.step(high[i], low[i], close[i]);
        out[i] = v ? *v : NO_VALUE;
    }
    if (i < n) {
        s.value_ = fast::atr_exact(high, low, close, i, n, s.n_minus_1, s.recip, s.value_, out);
        s.prev_close = close[n - 1];
    }
}

void atr_batch_kernel(AtrState& s, const double* high, const double* low, const double* close,
                      std::size_t n, double* out, std::size_t out_n) {
    BRZ_ASSERT(n == out_n, LENGTH_TEXT);
    const std::size_t p = s.period;
    if (!(s.fresh() && n >= p)) {
        atr_rows(s, high, low, close, n, out);
        return;
    }
    const double sum = seed_sum_of(high, low, close, p, out);
    double v = sum / static_cast<double>(p);
    out[p - 1] = v;
    v = fast::atr_exact(high, low, close, p, n, s.n_minus_1, s.recip, v, out);
    finish(s, close[n - 1], sum, v);
}

void atr_fast_kernel(AtrState& s, const double* high, const double* low, const double* close,
                     std::size_t n, double* out, std::size_t out_n) {
    BRZ_ASSERT(n == out_n, LENGTH_TEXT);
    const std::size_t p = s.period;
    const bool eligible = !s.seeded && s.seed_count == 0 && n >= p && !s.prev_close &&
                          fast_input_bounded(high, n) && fast_input_bounded(low, n) &&
                          fast_input_bounded(close, n);
    if (!eligible) {
        atr_batch_kernel(s, high, low, close, n, out, out_n);
        return;
    }
    const double sum = seed_sum_of(high, low, close, p, out);
    const double y = sum / static_cast<double>(p);
    out[p - 1] = y;
    const double last = fast::atr(high, low, close, p, n, s.recip, s.recip * s.n_minus_1, y, out);
    finish(s, close[n - 1], sum, last);
}

bool atr_columns(AtrState& s, const double* high, const double* low, const double* close, std::size_t n,
                 double* out, std::size_t out_n, bool fast) {
    BRZ_ASSERT(n == out_n, LENGTH_TEXT);
    const std::size_t p = s.period;
    if (!(s.fresh() && n >= p)) {
        if (!fast::hlc_valid(high, low, close, n)) return false;
        atr_rows(s, high, low, close, n, out);
        return true;
    }
    // Judge, test the fast bound and compute one block at a time while it is
    // in cache. Nothing is written to the state before every row has passed.
    bool bounded = fast;
    for (std::size_t i = 0; i < p; i += BLOCK) {
        const std::size_t m = p - i < BLOCK ? p - i : BLOCK;
        if (!fast::hlc_valid(high + i, low + i, close + i, m)) return false;
        bounded = bounded && block_bounded(high + i, low + i, close + i, m);
    }
    const double sum = seed_sum_of(high, low, close, p, out);
    double v = sum / static_cast<double>(p);
    out[p - 1] = v;
    if (bounded) {
        // The kernel judges each block as it forms its true ranges; where a
        // block fails (out of the fast bound or a bad row) the rest is judged
        // here and, if valid, the exact road runs from the seed.
        const std::size_t stop =
            fast::atr_judged(high, low, close, p, n, s.recip, s.recip * s.n_minus_1, FAST_INPUT_BOUND, &v, out);
        if (stop < n) {
            if (!fast::hlc_valid(high + stop, low + stop, close + stop, n - stop)) return false;
            v = fast::atr_exact(high, low, close, p, n, s.n_minus_1, s.recip, sum / static_cast<double>(p), out);
        }
        finish(s, close[n - 1], sum, v);
        return true;
    }
    if (fast::atr_exact_judged(high, low, close, p, n, s.n_minus_1, s.recip, &v, out) < n) return false;
    finish(s, close[n - 1], sum, v);
    return true;
}

}  // namespace brenzo::core
