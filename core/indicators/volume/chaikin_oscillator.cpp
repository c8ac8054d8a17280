/*
 * Creates the oscillator and runs it over whole columns, carrying one state (the cumulative line
 * and two exponential averages) from call to call. Rows are stepped one at a time until both
 * averages are seeded, then a kernel takes the rest from a small state array that is copied back
 * afterwards. The fast road falls back to the exact one when its conditions fail. A bad row leaves
 * the state as it was before the call, though the output may be partly written, and a second scan
 * then names the error.
 */
#include "core/indicators/volume/chaikin_oscillator.hpp"

#include <cmath>
#include <limits>

#include "core/assert.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"

namespace brenzo::core {

Result<ChaikinOscillator> ChaikinOscillator::create(std::size_t fast, std::size_t slow) {
    if (Status e = check_periods(fast, slow)) return *e;
    if (fast >= slow) return CoreError::invalid_period("Chaikin Oscillator needs fast < slow");
    // Testing slow alone caps both periods, since fast is already known to be smaller.
    if (slow > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    ChaikinOscillator c;
    c.fast = fast;
    c.slow = slow;
    c.fast_average = ExponentialAverage(fast);
    c.slow_average = ExponentialAverage(slow);
    return c;
}

Status ChaikinOscillator::batch(const double* high, const double* low, const double* close,
                                const double* volume, std::size_t n, double* out, std::size_t out_n) {
    // The close is passed as the open too; chaikin_batch_ohlcv recognises the shared pointer and
    // judges rows while it computes.
    if (chaikin_batch_ohlcv(*this, close, high, low, close, volume, n, out, out_n)) return std::nullopt;
    return report_first_invalid_bar(high, low, close, volume, n);
}

Status ChaikinOscillator::batch_fast(const double* high, const double* low, const double* close,
                                     const double* volume, std::size_t n, double* out, std::size_t out_n) {
    if (chaikin_fast_kernel(*this, close, high, low, close, volume, n, out, out_n)) return std::nullopt;
    return report_first_invalid_bar(high, low, close, volume, n);
}

namespace {

constexpr double LARGEST = std::numeric_limits<double>::max();

// The class's road, the close standing in for the open: the rows are judged
// on the way instead of in a pass of their own before the first step. The
// seeding rows (at most `slow` of them) are checked first, then the steady
// rows by the judging kernel; false on a bad row, the state then part-way
// advanced (the caller puts it back). Judging on the way saves the pass
// over the columns that checking first takes (benchmarks/bench_volume.py).
bool chaikin_judged_columns(ChaikinOscillator& s, const double* high, const double* low, const double* close,
                            const double* volume, std::size_t n, double* out) {
    // With slow = 10, a column of 100 rows gives lead = 10 and one of 4 rows gives lead = 4.
    const std::size_t lead = n < s.slow ? n : s.slow;
    if (!ohlcv_columns_within(close, high, low, close, volume, lead, LARGEST)) return false;
    const std::size_t start = chaikin_seed_rows(s, high, low, close, volume, out, lead);
    // start == lead alone is ambiguous: the last lead row may just have completed the seeding, so
    // the flags decide. A column shorter than slow can also end up here, with n - lead = 0 and
    // nothing left to do.
    if (start == lead && !(s.fast_average.seeded && s.slow_average.seeded)) {
        // Still unseeded after `slow` valid rows: the line is not finite, and
        // every later row answers nothing.
        if (!ohlcv_columns_within(close + lead, high + lead, low + lead, close + lead, volume + lead, n - lead,
                                  LARGEST))
            return false;
        chaikin_seed_rows(s, high + lead, low + lead, close + lead, volume + lead, out + lead, n - lead);
        return true;
    }
    if (start == n) return true;
    const double coef[4] = {s.fast_average.alpha, s.fast_average.one_minus_alpha, s.slow_average.alpha,
                            s.slow_average.one_minus_alpha};
    double state[3] = {s.cumulative, s.fast_average.value, s.slow_average.value};
    // Begins at start, not lead: averages seeded by an earlier call give start = 0, and the kernel
    // must then answer the lead rows as well.
    if (!fast::chaikin_exact_judged(high + start, low + start, close + start, volume + start, n - start, coef,
                                    state, out + start))
        return false;
    s.cumulative = state[0];
    s.fast_average.value = state[1];
    s.slow_average.value = state[2];
    return true;
}

}  // namespace

bool chaikin_batch_ohlcv(ChaikinOscillator& s, const double* open, const double* high, const double* low,
                         const double* close, const double* volume, std::size_t n, double* out,
                         std::size_t out_n) {
    BRZ_ASSERT(out_n == n, "open, high, low, close, volume and the output must be equal length");
    // Compares pointers, not prices. A separate open column has to be checked up front, because
    // the judging kernel is never given one.
    if (open == close) {
        // Seeding steps s itself before later rows are judged, so only a full copy can undo a
        // failure.
        const ChaikinOscillator saved = s;
        if (chaikin_judged_columns(s, high, low, close, volume, n, out)) return true;
        s = saved;
        return false;
    }
    if (!ohlcv_columns_within(open, high, low, close, volume, n, LARGEST)) return false;
    chaikin_batch_columns(s, high, low, close, volume, n, out, out_n);
    return true;
}

// Returns how many rows it consumed, stopping before the first row that finds both averages
// seeded. A fresh state with slow = 10 returns 10 whether out_n is 10 or 50, so a result equal to
// out_n does not say whether seeding finished.
std::size_t chaikin_seed_rows(ChaikinOscillator& s, const double* high, const double* low, const double* close,
                              const double* volume, double* out, std::size_t out_n) {
    for (std::size_t i = 0; i < out_n; ++i) {
        if (s.fast_average.seeded && s.slow_average.seeded) return i;
        const std::optional<double> v = s.step(high[i], low[i], close[i], volume[i]);
        out[i] = v ? *v : NO_VALUE;
    }
    return out_n;
}

// Checks no prices: the caller must have judged every row first, as there is no way to report a
// bad one from here.
void chaikin_batch_columns(ChaikinOscillator& s, const double* high, const double* low, const double* close,
                           const double* volume, std::size_t n, double* out, std::size_t out_n) {
    BRZ_ASSERT(out_n == n, "high, low, close, volume and the output must be equal length");
    const std::size_t start = chaikin_seed_rows(s, high, low, close, volume, out, n);
    // Must come before the asserts, since a short column can run out with the averages still
    // unseeded.
    if (start == n) return;
    BRZ_ASSERT(s.has_value, "the ADL emits from its first bar");
    BRZ_ASSERT(s.fast_average.seeded, "the fast EMA is seeded");
    BRZ_ASSERT(s.slow_average.seeded, "the slow EMA is seeded");
    const double coef[4] = {s.fast_average.alpha, s.fast_average.one_minus_alpha, s.slow_average.alpha,
                            s.slow_average.one_minus_alpha};
    // The order line, fast, slow is shared with the kernel and must match the copy back below.
    double state[3] = {s.cumulative, s.fast_average.value, s.slow_average.value};
    fast::chaikin_exact(high + start, low + start, close + start, volume + start, n - start, coef, state,
                        out + start);
    s.cumulative = state[0];
    s.fast_average.value = state[1];
    s.slow_average.value = state[2];
}

bool chaikin_fast_kernel(ChaikinOscillator& s, const double* open, const double* high, const double* low,
                         const double* close, const double* volume, std::size_t n, double* out,
                         std::size_t out_n) {
    BRZ_ASSERT(out_n == n, "open, high, low, close, volume and the output must be equal length");
    // Only an untouched state needs exactly slow rows to seed; one already part-way would finish
    // sooner and break the fixed split at seed.
    const bool fresh = !s.has_value && !s.fast_average.seeded && s.fast_average.seed_count == 0 &&
                       !s.slow_average.seeded && s.slow_average.seed_count == 0 && n >= s.slow;
    const std::size_t seed = s.slow;
    // The bound is judged on the way: the seeding rows first, the tail's
    // bars in its own flow pass; a bar beyond it (or an invalid one) puts
    // the state back and takes the exact road, which reports a bad row.
    if (fresh && ohlcv_columns_within(open, high, low, close, volume, open == close ? seed : n, FAST_INPUT_BOUND)) {
        const ChaikinOscillator saved = s;
        chaikin_seed_rows(s, high, low, close, volume, out, seed);
        BRZ_ASSERT(s.has_value, "the ADL emits from its first bar");
        BRZ_ASSERT(s.fast_average.seeded, "the fast EMA is seeded");
        BRZ_ASSERT(s.slow_average.seeded, "the slow EMA is seeded");
        const double alpha[2] = {s.fast_average.alpha, s.slow_average.alpha};
        double state[3] = {s.cumulative, s.fast_average.value, s.slow_average.value};
        const double bound = open == close ? FAST_INPUT_BOUND : LARGEST;  // a separate open is judged above
        if (fast::chaikin_tail_judged(high + seed, low + seed, close + seed, volume + seed, n - seed, alpha, bound,
                                      state, out + seed)) {
            s.cumulative = state[0];
            s.fast_average.value = state[1];
            s.slow_average.value = state[2];
            return true;
        }
        // The fallback starts again from row 0, so the seeding steps must be undone or those bars
        // would count twice.
        s = saved;
    }
    return chaikin_batch_ohlcv(s, open, high, low, close, volume, n, out, out_n);
}

// Call only after a batch has refused the columns. The close stands in for the open, matching what
// both batch methods passed.
CoreError report_first_invalid_bar(const double* high, const double* low, const double* close,
                                   const double* volume, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (Status e = candle_check(close[i], high[i], low[i], close[i], volume[i])) return *e;
    assertion_failed("a batch rejects its columns only for an invalid bar", __FILE__, __LINE__);
}

}  // namespace brenzo::core
