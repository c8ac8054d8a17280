#include "core/indicators/moving_averages/hma.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/blocks/steady_runs.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/fast/kernels.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

std::size_t hma_root_window(std::size_t n) {
    const double r = std::round(std::sqrt(static_cast<double>(n)));
    const std::size_t s = static_cast<std::size_t>(r);
    return s == 0 ? 1 : s;
}

Result<HmaState> hma_new(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    const std::size_t half = period / 2 == 0 ? 1 : period / 2;
    HmaState s;
    s.half_wma = WmaState(half);
    s.full_wma = WmaState(period);
    s.root_wma = WmaState(hma_root_window(period));
    s.period = period;
    return s;
}

// The inputs an answer rests on: the full window and the root window's
// values after its first.
std::size_t hma_span(const HmaState& s) { return s.period + s.root_wma.period - 1; }

namespace {

// wma_sum_step, marking a full window that x, a burst, has carried past the
// largest double: it is summed again on the step x leaves (as WMA's own step
// marks it), so that the burst counts no more from there.
std::optional<double> marked_step(WmaState& w, double x) {
    if (below_burst(x)) [[likely]] return wma_sum_step(w, x);
    const bool full = w.filled == w.period;
    const std::optional<double> v = wma_sum_step(w, x);
    if (full && is_finite(x) && !(is_finite(w.sum) && is_finite(w.weighted_sum))) w.filled = w.period + w.period;
    return v;
}

// The root window's step of a raw value, then the answer: a span of equal
// inputs (the full average's run) answers their value.
std::optional<double> root_answer(HmaState& s, double raw) {
    const std::optional<double> v = marked_step(s.root_wma, raw);
    return v ? std::optional<double>(s.full_wma.equal.level(*v, hma_span(s))) : v;
}

// The steps of a state that is not calm, or of an input that is not below
// BURST_BOUND.
[[gnu::cold, gnu::noinline]] std::optional<double> uncalm_step(HmaState& s, double x) {
    const auto h = marked_step(s.half_wma, x);
    const auto f = marked_step(s.full_wma, x);
    std::optional<double> v;
    if (h && f) v = root_answer(s, (*h + *h) - *f);
    s.calm = s.root_wma.filled == s.root_wma.period && s.full_wma.filled == s.full_wma.period &&
             s.half_wma.filled == s.half_wma.period;
    return v;
}

// The same for a raw value that is not below BURST_BOUND, the input windows
// of a calm state having taken their row.
[[gnu::cold, gnu::noinline]] std::optional<double> uncalm_root(HmaState& s, double raw) {
    const std::optional<double> v = root_answer(s, raw);
    s.calm = s.root_wma.filled == s.root_wma.period;
    return v;
}

}  // namespace

// The three averages keep their sums' values, so that the root one runs on
// as before after an equal stretch; a span of equal inputs (the full
// average's run) answers their value.
std::optional<double> hma_step(HmaState& s, double x) {
    if (s.calm && below_burst(x)) [[likely]] {
        // The full-window updates (only the full average's run is read).
        s.full_wma.equal.take(x);
        const double h = wma_advance_full(s.half_wma, x);
        const double f = wma_advance_full(s.full_wma, x);
        const double raw = (h + h) - f;
        if (!below_burst(raw)) [[unlikely]] return uncalm_root(s, raw);
        return s.full_wma.equal.level(wma_advance_full(s.root_wma, raw), hma_span(s));
    }
    return uncalm_step(s, x);
}

namespace {

fast::WmaLanes lanes_of(const WmaState& w) {
    return {w.weighted_sum,
            w.sum,
            w.laps_since_reseed * w.period + w.head,
            RESEED_LAPS * w.period,
            w.period,
            static_cast<double>(w.period),
            w.denominator};
}

// Takes a run's moving fields back, and lays the window's values (value(k)
// the k-th oldest) into its ring from the head on, as the steps would have.
template <class Value>
void take_lanes(WmaState& w, const fast::WmaLanes& l, Value&& value) {
    w.weighted_sum = l.ws;
    w.sum = l.sum;
    w.head = l.m % w.period;
    w.laps_since_reseed = l.m / w.period;
    const std::size_t p = w.period;
    std::size_t at = w.head;
    for (std::size_t k = 0; k < p; ++k) {
        w.ring[at] = value(k);
        if (++at == p) at = 0;
    }
}

// The row-by-row step of a full HMA.
double steady_step(HmaState& s, double x) {
    const std::optional<double> v = hma_step(s, x);
    return v ? *v : NO_VALUE;
}

// Steady rows from i on, while the input column holds the half and full
// windows (their last values are inputs i - p .. i - 1): the rings are read
// from the column and a tape, and written once when the run ends. Answers the
// first row not taken (a block the kernel declined, or fewer than four rows
// left).
using RowsKernel = bool (*)(const double*, std::size_t, std::size_t, fast::HmaRun*, double*);

std::size_t steady_run(HmaState& s, const double* in, std::size_t i, std::size_t n, double* out, RowsKernel rows) {
    WmaState& root = s.root_wma;
    const std::size_t r = root.period;
    std::size_t slots = 64;
    while (slots < r + STEADY_BLOCK + 8) slots *= 2;
    std::vector<double> tape(slots + 4);
    fast::HmaRun run{lanes_of(s.half_wma), lanes_of(s.full_wma), lanes_of(root),
                     fast::Tape{tape.data(), slots - 1, (4 - r % 4) % 4, 0}, 0.0, false};
    auto on_tape = [&](std::size_t k) -> double& { return tape[(k + run.raw.off) & run.raw.mask]; };
    for (std::size_t k = 0, at = root.head; k < r; ++k) {
        on_tape(k) = root.ring[at];
        run.seen = std::fmax(run.seen, std::fabs(root.ring[at]));
        if (++at == r) at = 0;
    }
    // The input windows' values (the half window's are the full one's newest).
    for (std::size_t k = i - s.full_wma.period; k < i; ++k) run.seen = std::fmax(run.seen, std::fabs(in[k]));
    std::copy(tape.begin(), tape.begin() + 4, tape.begin() + static_cast<std::ptrdiff_t>(slots));
    LevelRun& equal = s.full_wma.equal;
    const std::size_t span = hma_span(s);
    std::size_t at = i;
    while (n - at >= 4) {
        const std::size_t m = std::min(STEADY_BLOCK, (n - at) & ~std::size_t{3});
        if (!rows(in, at, at + m, &run, out)) break;
        // A span of equal inputs ends only in a block with a row equal to the
        // one before it; after another, the last input's run is itself alone.
        if (run.repeats) {
            fast::level_span_rows(in + at, m, span, &equal.last, &equal.run, out + at);
        } else {
            equal.last = in[at + m - 1];
            equal.run = 1;
        }
        at += m;
    }
    const std::size_t ph = s.half_wma.period, pf = s.full_wma.period;
    take_lanes(s.half_wma, run.half, [&](std::size_t k) { return in[at - ph + k]; });
    take_lanes(s.full_wma, run.full, [&](std::size_t k) { return in[at - pf + k]; });
    take_lanes(root, run.root, [&](std::size_t k) { return on_tape(run.raw.taken + k); });
    return at;
}

// The rows of a batch: the streaming step until every window is full, then
// steady runs through `rows`, any block it declines row by row.
void batch_rows(HmaState& s, const double* in, std::size_t n, double* out, RowsKernel rows) {
    // Inputs taken in a row up to i, counted in this call: once they cover the
    // full window, the column holds both input windows.
    std::size_t streak = 0;
    std::size_t i = 0;
    for (; i < n && !s.root_wma.full(); ++i) {
        auto v = hma_step(s, in[i]);
        out[i] = v ? *v : NO_VALUE;
        streak = is_finite(in[i]) ? streak + 1 : 0;
    }
    BRZ_ASSERT(i == n || (s.half_wma.full() && s.full_wma.full()), "a steady run needs full windows");
    const std::size_t pf = s.full_wma.period;
    steady_runs(
        // A window waiting to be summed again after a burst goes by the step.
        i, n, streak, [&](std::size_t k) { return k >= pf && s.calm; },
        [&](std::size_t k) {
            const double x = in[k];
            if (!is_finite(x)) {
                out[k] = NO_VALUE;
                return false;
            }
            out[k] = steady_step(s, x);
            return true;
        },
        [&](std::size_t k) { return steady_run(s, in, k, n, out, rows); });
}

}  // namespace

void hma_batch_exact(HmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    batch_rows(s, in, n, out, fast::hma_rows);
}

void hma_fast_kernel(HmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period;
    const std::size_t r = s.root_wma.period;
    const std::size_t need = p + r - 1;
    const bool fresh = s.half_wma.filled == 0 && s.full_wma.filled == 0 && s.root_wma.filled == 0;
    // The kernel judges the input bound in the rows it takes; the warm-up and
    // the last few rows are judged here.
    const std::size_t tail = n >= need ? (n - need) % 4 : 0;
    if (!(n >= need && fresh && fast_input_bounded(in, need) && fast_input_bounded(in + (n - tail), tail))) {
        hma_batch_exact(s, in, n, out, out_n);
        return;
    }
    std::size_t i = 0;
    for (; i < need; ++i) {
        const auto v = hma_step(s, in[i]);
        out[i] = v ? *v : NO_VALUE;
    }
    const std::size_t stop = steady_run(s, in, i, n, out, fast::hma_fast_rows);
    if (n - stop >= 4) {
        // An input beyond the bound: the whole column through the exact road.
        s.reset();
        hma_batch_exact(s, in, n, out, out_n);
        return;
    }
    for (i = stop; i < n; ++i) out[i] = steady_step(s, in[i]);
    s.reset();
    for (std::size_t k = n - need; k < n; ++k) hma_step(s, in[k]);
}

Result<Hma> Hma::create(std::size_t period) {
    auto s = hma_new(period);
    if (!s) return s.error();
    return Hma{std::move(s).value()};
}

}  // namespace brenzo::core
