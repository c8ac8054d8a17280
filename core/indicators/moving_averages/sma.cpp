#include "core/indicators/moving_averages/sma.hpp"

#include "core/blocks/steady_runs.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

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

// A run of rows taken by the exact kernel from a full window: the ring as it
// was at the run's start (oldest value at `head0`) followed by the column
// from `start` is the sequence of accepted values, so the ring itself is
// only written when the run ends.
struct MeanRun {
    RunningMean& s;
    const double* in;
    std::size_t start;
    std::size_t head0;
    double sum;
    std::size_t since;
    LevelRun equal;

    MeanRun(RunningMean& m, const double* column, std::size_t i)
        : s(m), in(column), start(i), head0(m.head), sum(m.sum), since(m.since_reseed), equal(m.equal) {}

    // Rows [i, i + m) taken: those of an equal window answer its value.
    void level(std::size_t i, std::size_t m, double* out) {
        fast::level_rows(in + i, m, s.period, &equal.last, &equal.run, out + i);
    }

    // The window sum after row start + k, oldest first from -0.0.
    double window_sum(std::size_t k) const {
        const std::size_t p = s.period;
        double r = -0.0;
        for (std::size_t j = k + 1; j < p; ++j) {
            const std::size_t slot = head0 + j;
            r = r + s.ring[slot < p ? slot : slot - p];
        }
        for (std::size_t m = k + 1 > p ? k + 1 - p : 0; m <= k; ++m) r = r + in[start + m];
        return r;
    }

    // Writes the state the steps over rows [start, end) would leave.
    void commit(std::size_t end) const {
        const std::size_t p = s.period, taken = end - start;
        for (std::size_t k = taken > p ? taken - p : 0; k < taken; ++k) s.ring[(head0 + k) % p] = in[start + k];
        s.head = (head0 + taken) % p;
        s.sum = sum;
        s.since_reseed = since;
        s.equal = equal;
    }
};

void step_rows(RunningMean& s, const double* in, std::size_t from, std::size_t to, double* out) {
    for (std::size_t i = from; i < to; ++i) {
        const std::optional<double> v = s.step(in[i]);
        out[i] = v ? *v : NO_VALUE;
    }
}

// Rows from `i` on a full window with a finite sum by the kernel until the
// end or a block that fails its judging; answers the rows it took.
std::size_t mean_run(RunningMean& s, const double* in, std::size_t i, std::size_t n, double* out) {
    const std::size_t p = s.period;
    const double pf = static_cast<double>(p);
    const std::size_t lap = RESEED_LAPS * p;
    MeanRun run(s, in, i);
    // The bound on the sum's rounding error the kernel keeps (the step's
    // history is not known to it).
    double drift = INFINITY;
    while (i < n) {
        const std::size_t k = i - run.start;
        // The value leaving at row start + k is the ring's (head0 + k)-th
        // slot while k < p, the column's row i - p after that; there the
        // kernel sums the window again itself.
        std::size_t e = n;
        const double* old;
        const std::size_t reseed_row = i + (lap - 1 - run.since);
        if (k < p) {
            const std::size_t slot = run.head0 + k;
            e = slot < p ? i + (p - slot) : run.start + p;
            old = s.ring.data() + (slot < p ? slot : slot - p);
            if (reseed_row < e) e = reseed_row;
        } else {
            old = in + (i - p);
        }
        if (n < e) e = n;
        fast::MeanRows rows{run.sum, drift, run.equal.last, run.since, run.equal.run, false};
        const std::size_t done = fast::mean_rows(in + i, old, e - i, p, lap, true, &rows, out + i);
        run.sum = rows.sum;
        run.since = rows.since;
        run.equal.last = rows.last;
        run.equal.run = rows.run;
        drift = rows.drift;
        i += done;
        if (i < e) break;
        if (k < p && i == reseed_row && i < n) {
            if (!is_finite(in[i])) break;
            run.sum = run.window_sum(i - run.start);
            run.since = 0;
            drift = INFINITY;
            out[i] = run.sum / pf;
            run.level(i, 1, out);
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
void sma_batch_exact(RunningMean& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    judged_road(
        n, [&](std::size_t) { return s.ready() && is_finite(s.sum) ? RoadAt::kernel : RoadAt::step; },
        [&](std::size_t i) { return mean_run(s, in, i, n, out); },
        [&](std::size_t from, std::size_t to) { step_rows(s, in, from, to, out); });
}

void sma_fast_kernel(RunningMean& s, const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = s.period;
    if (!(n >= p && s.fresh() && fast::sma_bounded(in, n, p, FAST_INPUT_BOUND, out))) {
        sma_batch_exact(s, in, n, out, out_n);
        return;
    }
    for (std::size_t i = 0; i + 1 < p; ++i) out[i] = NO_VALUE;
    for (std::size_t k = n - p; k < n; ++k) s.ring[k % p] = in[k];
    s.head = n % p;
    s.filled = p;
    s.since_reseed = 0;
    s.sum = s.resum();
    // The kernel's values stay within its bound on equal windows too (a pass
    // telling them costs a sixth of its time); the run the steps go on from
    // is the column's last.
    std::size_t run = 1;
    while (run < n && in[n - 1 - run] == in[n - 1]) ++run;
    s.equal.last = in[n - 1];
    s.equal.run = run;
}

}  // namespace brenzo::core
