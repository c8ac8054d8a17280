#include "core/indicators/moving_averages/wma.hpp"

#include <cstdint>

#include "core/blocks/steady_runs.hpp"

#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

namespace {

// Oldest-first weighted sum and plain sum of a ring in position order.
void resum_in_order(WmaState& s) {
    double sum = -0.0;
    double ws = -0.0;
    for (std::size_t i = 0; i < s.period; ++i) {
        sum = sum + s.ring[i];
        ws = ws + static_cast<double>(i + 1) * s.ring[i];
    }
    s.sum = sum;
    s.weighted_sum = ws;
}

// The same with the oldest value at ring[head], after a spike has left the
// window (spike_left): weights 1 (oldest) to n, as the periodic re-sum. A
// window of one keeps its sums. By value, so that a caller's sums stay in
// registers.
struct WmaSums {
    double sum, ws;
};
[[gnu::cold, gnu::noinline]] WmaSums spike_resum(const double* ring, std::size_t p, std::size_t head, WmaSums now) {
    if (p == 1) return now;
    double rs = -0.0;
    double rw = -0.0;
    for (std::size_t j = 0; j < p; ++j) {
        const std::size_t at = head + j < p ? head + j : head + j - p;
        rs = rs + ring[at];
        rw = rw + static_cast<double>(j + 1) * ring[at];
    }
    return {rs, rw};
}

}  // namespace

Result<WmaState> wma_new(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return WmaState(period);
}

void wma_settle(WmaState& s, bool spike) {
    if (spike) {
        const WmaSums r = spike_resum(s.ring.data(), s.period, s.head, {s.sum, s.weighted_sum});
        s.sum = r.sum;
        s.weighted_sum = r.ws;
    }
    if (s.laps_since_reseed == RESEED_LAPS) {
        resum_in_order(s);
        s.laps_since_reseed = 0;
    }
}

namespace {

// A window that has just filled with sums past the largest double: marked as
// burst_step marks one, to be summed again on the step its newest value at or
// above BURST_BOUND leaves (j steps on, j its place from the oldest, 1-based).
[[gnu::cold, gnu::noinline]] void mark_filled_burst(WmaState& s) {
    const std::size_t p = s.period;
    for (std::size_t j = p; j > 0; --j) {
        std::size_t at = s.head + (j - 1);
        if (at >= p) at -= p;
        if (!below_burst(s.ring[at])) {
            s.filled = p + j;
            return;
        }
    }
}

// The filling steps: the weighted sum once the window is full.
std::optional<double> fill(WmaState& s, double x) {
    const std::size_t p = s.period;
    s.ring[s.head] = x;
    if (++s.head == p) s.head = 0;
    s.sum = s.sum + x;
    ++s.filled;
    if (s.filled < p) return std::nullopt;
    double ws = -0.0;
    for (std::size_t j = 0; j < p; ++j) {
        std::size_t at = s.head + j;
        if (at >= p) at -= p;
        ws = ws + static_cast<double>(j + 1) * s.ring[at];
    }
    s.weighted_sum = ws;
    if (!(is_finite(s.sum) && is_finite(ws))) [[unlikely]]
        mark_filled_burst(s);
    return ws / s.denominator;
}

}  // namespace

namespace {

// The step of a full window that takes a finite x at or above BURST_BOUND,
// or any finite x while a burst waits for its re-sum: where x carries a sum
// past the largest double, both sums are summed again (oldest first) on the
// step x leaves the window; the steps between go by wma_advance_full, as
// ever.
// With `level`, a window of equal values answers their value.
[[gnu::cold, gnu::noinline]] std::optional<double> burst_step(WmaState& s, double x, bool level) {
    const std::size_t left = s.filled - s.period;
    s.filled = s.period;
    const std::size_t run = s.equal.take(x);
    double w = wma_advance_full(s, x);
    if (left == 1) {
        const WmaSums r = spike_resum(s.ring.data(), s.period, s.head, {s.sum, s.weighted_sum});
        s.sum = r.sum;
        s.weighted_sum = r.ws;
        w = s.weighted_sum / s.denominator;
    } else if (left > 1) {
        s.filled = s.period + (left - 1);
    }
    if (!below_burst(x) && !(is_finite(s.sum) && is_finite(s.weighted_sum))) s.filled = s.period + s.period;
    return level && run >= s.level_from ? x : w;
}

}  // namespace

[[gnu::noinline]] std::optional<double> wma_step_filling(WmaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (s.filled >= s.period) return burst_step(s, x, true);
    s.equal.take(x);
    const std::optional<double> v = fill(s, x);
    return v ? std::optional<double>(s.equal.level(*v, s.period)) : v;
}

std::optional<double> wma_sum_step(WmaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (s.filled > s.period) [[unlikely]]
        return burst_step(s, x, false);
    s.equal.take(x);
    if (s.filled == s.period) [[likely]] return wma_advance_full(s, x);
    return fill(s, x);
}

namespace {

// A run of rows taken by the exact kernel from a full window: the ring as it
// was at the run's start (oldest value at `head0`) followed by the column
// from `start` is the sequence of accepted values, so the ring itself is
// only written when the run ends. `m` counts the values since the last
// re-sum (laps * p + head).
struct WmaRun {
    WmaState& s;
    const double* in;
    std::size_t start;
    std::size_t head0;
    double ws, sum;
    std::size_t m;
    LevelRun equal;

    WmaRun(WmaState& w, const double* column, std::size_t i)
        : s(w), in(column), start(i), head0(w.head), ws(w.weighted_sum), sum(w.sum),
          m(w.laps_since_reseed * w.period + w.head), equal(w.equal) {}

    // The k-th oldest value of the window after row start + t.
    double at(std::size_t t, std::size_t k) const {
        const std::size_t p = s.period;
        const std::size_t j = t + 1 + k;  // its place in the ring-then-column sequence
        if (j < p) {
            const std::size_t slot = head0 + j;
            return s.ring[slot < p ? slot : slot - p];
        }
        return in[start + (j - p)];
    }

    // Both sums after row start + t, oldest first from -0.0 (the re-sum).
    void resum(std::size_t t) {
        double rs = -0.0;
        double rw = -0.0;
        for (std::size_t k = 0; k < s.period; ++k) {
            const double v = at(t, k);
            rs = rs + v;
            rw = rw + static_cast<double>(k + 1) * v;
        }
        sum = rs;
        ws = rw;
    }

    // Writes the state the steps over rows [start, end) would leave.
    void commit(std::size_t end) const {
        const std::size_t p = s.period, taken = end - start;
        for (std::size_t k = taken > p ? taken - p : 0; k < taken; ++k) s.ring[(head0 + k) % p] = in[start + k];
        s.head = m % p;
        s.laps_since_reseed = m / p;
        s.weighted_sum = ws;
        s.sum = sum;
        s.equal = equal;
    }
};

void step_rows(WmaState& s, const double* in, std::size_t from, std::size_t to, double* out) {
    for (std::size_t i = from; i < to; ++i) {
        const std::optional<double> v = wma_step(s, in[i]);
        out[i] = v ? *v : NO_VALUE;
    }
}

// Rows from `i` on a full window with finite sums by the kernel until the
// end or a block that fails its judging; answers the rows it took.
std::size_t wma_run(WmaState& s, const double* in, std::size_t i, std::size_t n, double* out) {
    const std::size_t p = s.period;
    const std::size_t cycle = RESEED_LAPS * p;
    WmaRun run(s, in, i);
    const std::size_t level_from = p > 1 ? p : SIZE_MAX;
    while (i < n) {
        const std::size_t k = i - run.start;
        // The value leaving at row start + k is the ring's (head0 + k)-th
        // slot while k < p, the column's row i - p after that.
        std::size_t e = n;
        const double* old;
        if (k < p) {
            const std::size_t slot = run.head0 + k;
            e = slot < p ? i + (p - slot) : run.start + p;
            old = s.ring.data() + (slot < p ? slot : slot - p);
        } else {
            old = in + (i - p);
        }
        // The row ending the lap: the kernel's own while the column holds
        // the window, else the end of the rows it takes.
        const std::size_t reseed_row = i + (cycle - 1 - run.m);
        if (k < p && reseed_row < e) e = reseed_row;
        if (n < e) e = n;
        double ws = run.ws, sum = run.sum;
        const std::size_t done =
            fast::wma_exact(in + i, old, e - i, p, k, k < p ? e - i : reseed_row - i, cycle, s.denominator, &ws,
                            &sum, &run.equal.last, &run.equal.run, out + i);
        run.ws = ws;
        run.sum = sum;
        run.m = (run.m + done) % cycle;
        i += done;
        if (i < e) break;
        if (k < p && i == reseed_row && i < n) {
            // The row that ends the lap: the window summed again in order.
            const double x = in[i];
            if (!is_finite(x)) break;
            run.resum(i - run.start);
            run.m = 0;
            const std::size_t r = run.equal.take(x);
            out[i] = r >= level_from ? x : run.ws / s.denominator;
            ++i;
        }
    }
    run.commit(i);
    return i - run.start;
}

}  // namespace

// The steps until the window is full, and while a sum that has overflowed
// waits for its re-sum; then runs of blocks on the kernel, each block judged
// in its own pass and, where it fails, taken by the step. Values and state
// are those of the step row by row.
void wma_batch_exact(WmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    judged_road(
        n,
        [&](std::size_t) {
            return s.filled == s.period && is_finite(s.sum) && is_finite(s.weighted_sum) ? RoadAt::kernel
                                                                                          : RoadAt::step;
        },
        [&](std::size_t i) { return wma_run(s, in, i, n, out); },
        [&](std::size_t from, std::size_t to) { step_rows(s, in, from, to, out); });
}

void wma_fast_kernel(WmaState& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period;
    if (!(n >= p && s.filled == 0 && fast_input_bounded(in, n))) {
        wma_batch_exact(s, in, n, out, out_n);
        return;
    }
    fast::wma(in, n, p, out);
    s.reset();
    for (std::size_t k = n - p; k < n; ++k) wma_step(s, in[k]);
}

Result<Wma> Wma::create(std::size_t period) {
    auto s = wma_new(period);
    if (!s) return s.error();
    return Wma{std::move(s).value()};
}

}  // namespace brenzo::core
