#include "core/indicators/moving_averages/trima.hpp"

#include <algorithm>
#include <vector>

#include "core/blocks/steady_runs.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/fast/kernels.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<TrimaState> trima_new(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    TrimaState s;
    s.stage1 = RunningMean(period - period / 2);
    s.stage2 = RunningMean(period / 2 + 1);
    s.period = period;
    return s;
}

namespace {

// trima_step's finite x, taken by the first stage's run, while a stage fills.
[[gnu::noinline]] std::optional<double> warm_step(TrimaState& s, double x) {
    const auto m1 = s.stage1.plain_step(x);
    if (!m1 || !is_finite(*m1)) return std::nullopt;
    const auto m2 = s.stage2.plain_step(*m1);
    if (!m2) return m2;
    return s.stage1.equal.level(*m2, s.period);
}

}  // namespace

// The stages keep the values of their rounded sums, so that the second one
// runs on as before after an equal stretch; a window of n equal inputs (the
// first stage's run) answers their value. The second stage's own run of
// equal values is read by nobody and is not kept.
std::optional<double> trima_step(TrimaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    RunningMean& one = s.stage1;
    RunningMean& two = s.stage2;
    one.equal.take(x);
    if (!(one.ready() && two.ready())) [[unlikely]]
        return warm_step(s, x);
    one.advance_full(x);
    const double m1 = one.sum / one.divisor();
    if (!is_finite(m1)) [[unlikely]]
        return std::nullopt;
    two.advance_full(m1);
    return one.equal.level(two.sum / two.divisor(), s.period);
}

void trima_fast_kernel(TrimaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period;
    const std::size_t a = s.stage1.period;
    const std::size_t b = s.stage2.period;
    // Laps short enough to chunk judge the input bound in the kernel's pass.
    const bool chunked = 16 * a <= (std::size_t{1} << 16);
    if (!(s.stage1.fresh() && s.stage2.fresh() && n >= p && (chunked || fast_input_bounded(in, n)))) {
        trima_batch_exact(s, in, n, out, out_n);
        return;
    }
    if (chunked) {
        // The second mean in chunks, the first just ahead of it.
        FastScratch::Lease lease(fast::trima_fast_room(a, b));
        if (!fast::trima_fast(in, n, a, b, lease.data(), out)) {
            trima_batch_exact(s, in, n, out, out_n);
            return;
        }
    } else {
        // Laps too long to chunk: both means over the whole column.
        FastScratch::Lease lease(n);
        double* mid = lease.data();
        fast::sma(in, n, a, mid);
        fast::sma(mid + (a - 1), n - (a - 1), b, out + (a - 1));
    }
    // The kernel's values stay within its bound on equal windows too (a pass
    // telling them costs a tenth of its time).
    for (std::size_t i = 0; i + 1 < p; ++i) out[i] = NO_VALUE;
    s.reset();
    for (std::size_t k = n - p; k < n; ++k) trima_step(s, in[k]);
}

Result<Trima> Trima::create(std::size_t period) {
    auto s = trima_new(period);
    if (!s) return s.error();
    return Trima{std::move(s).value()};
}

namespace {

fast::MeanLanes lanes_of(const RunningMean& m) {
    return {m.sum, m.since_reseed, RESEED_LAPS * m.period, m.period, static_cast<double>(m.period)};
}

// Takes a run's moving fields back after `taken` more values, and lays the
// window's values (value(k) the k-th oldest) into its ring from the new head.
template <class Value>
void take_lanes(RunningMean& m, const fast::MeanLanes& l, std::size_t taken, Value&& value) {
    const std::size_t p = m.period;
    m.sum = l.sum;
    m.since_reseed = l.m;
    m.head = (m.head + taken % p) % p;
    std::size_t at = m.head;
    for (std::size_t k = 0; k < p; ++k) {
        m.ring[at] = value(k);
        if (++at == p) at = 0;
    }
}

// The row-by-row step of a full TRIMA.
double steady_step(TrimaState& s, double x) {
    s.stage1.equal.take(x);
    const double m1 = *s.stage1.plain_step(x);
    return is_finite(m1) ? s.stage1.equal.level(*s.stage2.plain_step(m1), s.period) : NO_VALUE;
}

// Steady rows from i on, while the input column holds the first window (its
// values are inputs i - p .. i - 1): the first ring is read from the column,
// the second from a tape, and both are written once when the run ends.
// Answers the first row not taken.
std::size_t steady_run(TrimaState& s, const double* in, std::size_t i, std::size_t n, double* out) {
    RunningMean& two = s.stage2;
    const std::size_t b = two.period;
    std::size_t slots = 64;
    while (slots < b + STEADY_BLOCK + 8) slots *= 2;
    std::vector<double> tape(slots + 4);
    fast::TrimaRun run{lanes_of(s.stage1), lanes_of(two), fast::Tape{tape.data(), slots - 1, (4 - b % 4) % 4, 0}};
    auto on_tape = [&](std::size_t k) -> double& { return tape[(k + run.mid.off) & run.mid.mask]; };
    for (std::size_t k = 0, at = two.head; k < b; ++k) {
        on_tape(k) = two.ring[at];
        if (++at == b) at = 0;
    }
    std::copy(tape.begin(), tape.begin() + 4, tape.begin() + static_cast<std::ptrdiff_t>(slots));
    LevelRun& equal = s.stage1.equal;
    std::size_t at = i;
    while (n - at >= 4) {
        const std::size_t m = std::min(STEADY_BLOCK, (n - at) & ~std::size_t{3});
        if (!fast::trima_rows(in, at, at + m, &run, out)) break;
        fast::level_rows(in + at, m, s.period, &equal.last, &equal.run, out + at);
        at += m;
    }
    const std::size_t a = s.stage1.period;
    take_lanes(s.stage1, run.one, at - i, [&](std::size_t k) { return in[at - a + k]; });
    take_lanes(two, run.two, run.mid.taken, [&](std::size_t k) { return on_tape(run.mid.taken + k); });
    return at;
}

}  // namespace

void trima_batch_exact(TrimaState& st, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    // Inputs taken in a row up to i, counted in this call: once they cover the
    // first window, the column holds it.
    std::size_t streak = 0;
    std::size_t i = 0;
    for (; i < n && !st.stage2.ready(); ++i) {
        auto v = trima_step(st, in[i]);
        out[i] = v ? *v : NO_VALUE;
        streak = is_finite(in[i]) ? streak + 1 : 0;
    }
    const std::size_t a = st.stage1.period;
    steady_runs(
        i, n, streak, [&](std::size_t k) { return k >= a; },
        [&](std::size_t k) {
            const double x = in[k];
            if (!is_finite(x)) {
                out[k] = NO_VALUE;
                return false;
            }
            out[k] = steady_step(st, x);
            return true;
        },
        [&](std::size_t k) { return steady_run(st, in, k, n, out); });
}

}  // namespace brenzo::core
