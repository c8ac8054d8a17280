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
    if (!below_burst(*m1)) s.stage2.arm_burst(*m1);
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
    RunningMean& one = s.stage1;
    RunningMean& two = s.stage2;
    if (!below_burst(x)) [[unlikely]] {
        if (!is_finite(x)) return std::nullopt;
        one.arm_burst(x);
    }
    one.equal.take(x);
    if (!(one.ready() && two.ready())) [[unlikely]]
        return warm_step(s, x);
    one.advance_full(x);
    const double m1 = one.sum / one.divisor();
    if (!below_burst(m1)) [[unlikely]] {
        if (!is_finite(m1)) return std::nullopt;
        two.arm_burst(m1);
    }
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

// The row-by-row step of a full TRIMA.
double steady_step(TrimaState& s, double x) {
    s.stage1.equal.take(x);
    const double m1 = *s.stage1.plain_step(x);
    if (!below_burst(m1)) [[unlikely]] {
        if (!is_finite(m1)) return NO_VALUE;
        s.stage2.arm_burst(m1);
    }
    return s.stage1.equal.level(*s.stage2.plain_step(m1), s.period);
}

// A stage's moving fields for the exact mean kernel (the bound on its
// rounding is not known to it at first).
fast::MeanRows rows_of(const RunningMean& m) {
    return {m.sum, INFINITY, 0.0, m.since_reseed, 0, false};
}

// Takes a stage's moving fields back after `taken` more values, and lays
// the window's values (value(k) the k-th oldest) into its ring from the new
// head.
template <class Value>
void take_rows(RunningMean& m, const fast::MeanRows& r, std::size_t taken, Value&& value) {
    const std::size_t p = m.period;
    m.sum = r.sum;
    m.since_reseed = r.since;
    m.head = (m.head + taken % p) % p;
    std::size_t at = m.head;
    for (std::size_t k = 0; k < p; ++k) {
        m.ring[at] = value(k);
        if (++at == p) at = 0;
    }
}

// Steady rows from i on, while the input column holds the first window (its
// values are inputs i - a .. i - 1), in chunks: the first mean over the
// column onto a tape, then the second over the tape, each by the exact mean
// kernel, then the rows whose n inputs are equal. The tape holds the second
// window's values before the chunk, oldest first, then the chunk's; both
// rings are written once when the run ends. Answers the first row not taken.
std::size_t steady_run(TrimaState& s, const double* in, std::size_t i, std::size_t n, double* out) {
    RunningMean& one = s.stage1;
    RunningMean& two = s.stage2;
    const std::size_t a = one.period, b = two.period;
    const std::size_t chunk = b > STEADY_BLOCK ? (b + 7) / 8 * 8 : STEADY_BLOCK;
    std::vector<double> tape(b + chunk);
    for (std::size_t k = 0, at = two.head; k < b; ++k) {
        tape[k] = two.ring[at];
        if (++at == b) at = 0;
    }
    fast::MeanRows r1 = rows_of(one), r2 = rows_of(two);
    LevelRun& equal = one.equal;
    std::size_t at = i;
    auto first = [&](fast::MeanRows& r, std::size_t m) {
        return fast::mean_rows(in + at, in + at - a, m, a, RESEED_LAPS * a, false, &r, tape.data() + b);
    };
    while (at < n) {
        const std::size_t want = n - at < chunk ? n - at : chunk;
        fast::MeanRows t1 = r1, t2 = r2;
        std::size_t m = first(t1, want);
        if (m == 0) break;
        const std::size_t m2 = fast::mean_rows(tape.data() + b, tape.data(), m, b, RESEED_LAPS * b, false, &t2, out + at);
        if (m2 < m) {
            // The first mean again, to the row the second stopped at (its
            // blocks the same up to there, the last one cut short).
            t1 = r1;
            if (m2 == 0 || first(t1, m2) != m2) break;
            m = m2;
        }
        if (t1.equal && s.period > 1) {
            fast::level_rows(in + at, m, s.period, &equal.last, &equal.run, out + at);
        } else {
            // No row ends n equal inputs (or a window of one is its value
            // already): the run ending the chunk, counted back.
            const double l = in[at + m - 1];
            std::size_t j = at + m - 1, r = 1;
            while (j > at && in[j - 1] == l) --j, ++r;
            if (j == at && equal.last == l) r += equal.run;
            equal.last = l;
            equal.run = r;
        }
        r1 = t1;
        r2 = t2;
        std::copy(tape.begin() + static_cast<std::ptrdiff_t>(m), tape.begin() + static_cast<std::ptrdiff_t>(m + b),
                  tape.begin());
        at += m;
        if (m < want) break;
    }
    take_rows(one, r1, at - i, [&](std::size_t k) { return in[at - a + k]; });
    take_rows(two, r2, at - i, [&](std::size_t k) { return tape[k]; });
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
            if (!below_burst(x)) [[unlikely]] {
                if (!is_finite(x)) {
                    out[k] = NO_VALUE;
                    return false;
                }
                st.stage1.arm_burst(x);
            }
            out[k] = steady_step(st, x);
            return true;
        },
        [&](std::size_t k) { return steady_run(st, in, k, n, out); });
}

}  // namespace brenzo::core
