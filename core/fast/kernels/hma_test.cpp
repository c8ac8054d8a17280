// The steady-run rows of HMA, on every set.
#include "kernel_inputs.hpp"

// ----- the steady runs of the exact column roads -----

namespace {

fast::WmaLanes wma_lanes(std::size_t p, std::size_t m, double ws, double sum) {
    return {ws, sum, m, 16 * p, p, static_cast<double>(p), ((1.0 + static_cast<double>(p)) * static_cast<double>(p)) * 0.5};
}

// A run record's fields and the outputs, as one column of doubles.
void push_lanes(std::vector<double>& v, const WmaLanes& l) {
    v.insert(v.end(), {l.ws, l.sum, static_cast<double>(l.m)});
}

}  // namespace

TEST(kernels_hma_rows) {
    for (const std::size_t p : {1u, 2u, 4u, 9u, 14u, 40u}) {
        const std::size_t half = p / 2 ? p / 2 : 1;
        const std::size_t r = static_cast<std::size_t>(std::round(std::sqrt(static_cast<double>(p))));
        for (const std::size_t n : {4u, 8u, 20u, 64u, 2048u}) {
            // Columns of either sign (the sums' sign the block's spike test
            // holds to) and one near zero, whose sums cross it. Spoiled by a
            // NaN, by a finite value beyond the fast road's bound (on the last
            // row, so that it leaves no window), or by a spike of 1e20 that
            // leaves the full window within the rows, where the step is to
            // sum that window again (the block is refused); or given a row
            // equal to the one before it.
            for (const double start : {100.0, -100.0, 0.0}) {
                const double sign = start < 0.0 ? -1.0 : 1.0;
                for (int spoil = 0; spoil < 5; ++spoil) {
                    auto x = walk(n + p + 8, n * 7 + p, start);
                    if (spoil == 1) x[p + n / 2] = QNAN;
                    if (spoil == 2) x[p + n - 1] = 2e100;
                    if (spoil == 3) x[p + n / 2] = sign * 1e20;
                    if (spoil == 4) x[p + n / 3] = x[p + n / 3 - 1];
                    bool repeats = false;
                    for (std::size_t i = p; i < p + n; ++i) repeats = repeats || x[i] == x[i - 1];
                    // The windows' values when the rows begin (the tape's are 0.5).
                    double seen = 0.5;
                    for (std::size_t i = 0; i < p; ++i) seen = std::fmax(seen, std::fabs(x[i]));
                    CHECK_EQ(repeats, spoil == 4);
                    const bool spike_leaves = p > 1 && n / 2 + p < n;
                    for (int fast = 0; fast < 2; ++fast) {
                        const bool takes = spoil == 0 || spoil == 4 || (spoil == 2 && !fast);
                        matches_scalar("hma_rows p=" + std::to_string(p) + " n=" + std::to_string(n) + " from " +
                                           std::to_string(start),
                                       [&](const Kernels& k) {
                                           std::vector<double> tape(4096 + 4, sign * 0.5);
                                           HmaRun run{wma_lanes(half, 3, sign * 1e3, sign * 2e2),
                                                      wma_lanes(p, 16 * p - 5, sign * 4e3, sign * 7e2),
                                                      wma_lanes(r, 1, sign * 10.0, sign * 4.0),
                                                      Tape{tape.data(), 4095, (4 - r % 4) % 4, 0}, seen,
                                                      !repeats};
                                           std::vector<double> out(n + p + 8, SENTINEL);
                                           const bool ok = (fast ? k.hma_fast_rows : k.hma_rows)(x.data(), p, p + n,
                                                                                                 &run, out.data());
                                           // Near zero a window's rest may fall below a value
                                           // leaving it (the step's re-sum): only the sets'
                                           // agreement is asked for there.
                                           if (start != 0.0 && spoil != 3) CHECK_EQ(ok, takes);
                                           if (start != 0.0 && spoil == 3 && spike_leaves) CHECK(!ok);
                                           if (spoil == 1) CHECK(!ok);
                                           if (ok) CHECK_EQ(run.repeats, repeats);
                                           std::vector<double> v{static_cast<double>(ok)};
                                           if (!ok) return v;
                                           v.insert(v.end(), out.begin(), out.end());
                                           push_lanes(v, run.half);
                                           push_lanes(v, run.full);
                                           push_lanes(v, run.root);
                                           v.insert(v.end(), tape.begin(), tape.end());
                                           return v;
                                       });
                    }
                }
            }
        }
    }
}

// Below BURST_BOUND no window's sums can pass the largest double: a block
// where a window held a value at the bound when it began, or takes one (on
// its last row, where it leaves no window), is refused by every set on both
// roads, and both take the block where that value is the double just below
// the bound (but for the fast road's own bound on the block's inputs).
TEST(kernels_hma_rows_refuse_a_block_that_meets_the_burst_bound) {
    const double below = std::nextafter(BURST_BOUND, 0.0);
    struct Row {
        double held, last;
        bool exact_takes;
    };
    const Row rows[] = {{BURST_BOUND, 0.0, false}, {0.0, BURST_BOUND, false}, {0.0, -BURST_BOUND, false},
                        {below, 0.0, true},        {0.0, below, true},        {0.0, -below, true}};
    for (const std::size_t p : {4u, 9u, 14u})
        for (const std::size_t n : {8u, 64u, 2048u})
            for (const Row& row : rows) {
                const std::size_t half = p / 2, r = static_cast<std::size_t>(std::round(std::sqrt(double(p))));
                auto x = walk(n + p + 8, n + p, 100.0);
                if (row.last != 0.0) x[p + n - 1] = row.last;
                double seen = std::fmax(0.5, row.held);
                for (std::size_t i = 0; i < p; ++i) seen = std::fmax(seen, std::fabs(x[i]));
                check_each_set("hma_rows at the burst bound p=" + std::to_string(p) + " n=" + std::to_string(n) +
                                   " held " + std::to_string(row.held) + " last " + std::to_string(row.last),
                               [&](const Kernels& k) {
                                   bool as_asked = true;
                                   for (const bool fast : {false, true}) {
                                       std::vector<double> tape(4096 + 4, 0.5);
                                       HmaRun run{wma_lanes(half, 3, 1e3, 2e2), wma_lanes(p, 5, 4e3, 7e2),
                                                  wma_lanes(r, 1, 10.0, 4.0), Tape{tape.data(), 4095, (4 - r % 4) % 4, 0},
                                                  seen, false};
                                       std::vector<double> out(n + p + 8, SENTINEL);
                                       const bool ok = (fast ? k.hma_fast_rows : k.hma_rows)(x.data(), p, p + n, &run,
                                                                                             out.data());
                                       as_asked = as_asked && ok == (row.exact_takes && !(fast && row.last != 0.0));
                                   }
                                   return as_asked;
                               });
            }
}

// The level rows of long windows against a plain count: a row whose p (two
// or more) values up to it, counting the run before the column, are equal
// answers its value; the run ending the column is kept.
TEST(kernels_level_span_rows_are_the_plain_count) {
    for (std::size_t n : {std::size_t(0), std::size_t(5), std::size_t(37), std::size_t(1301)})
    for (const bool lead : {false, true}) {
        std::vector<double> x = walk(n, n + 5);
        // Stretches of equal values (and zeros of both signs) of several
        // lengths; with `lead`, the column opens with 30 rows that carry on
        // the run before it.
        std::size_t at = 3;
        for (std::size_t len : {1, 2, 8, 9, 15, 16, 40, 41, 70, 130}) {
            for (std::size_t k = 0; k < len && at + k < n; ++k) x[at + k] = len == 9 ? (k % 2 ? 0.0 : -0.0) : 92.12;
            at += len + 17;
        }
        if (lead)
            for (std::size_t k = 0; k < 30 && k < n; ++k) x[k] = 7.5;
        // Windows told lane by lane (two to eight) and by rounds of 8, 16,
        // 32 and 64 rows.
        for (std::size_t p : {1, 2, 3, 5, 8, 9, 14, 16, 17, 33, 40, 65, 100}) {
            for (std::size_t run0 : {std::size_t(0), std::size_t(6), std::size_t(50)}) {
                const double last0 = n ? x[0] : 1.0;
                std::vector<double> want(n, SENTINEL);
                double l = last0;
                std::size_t r = run0;
                bool any_level = false;
                for (std::size_t i = 0; i < n; ++i) {
                    r = x[i] == l ? r + 1 : 1;
                    l = x[i];
                    if (p > 1 && r >= p) {
                        want[i] = l;
                        any_level = true;
                    }
                }
                check_each_set("level_span_rows n=" + std::to_string(n) + " p=" + std::to_string(p), [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double kl = last0;
                    std::size_t kr = run0;
                    const bool level = k.level_span_rows(x.data(), n, p, &kl, &kr, out.data());
                    bool same = level == any_level && same_bits(kl, l) && kr == r;
                    for (std::size_t i = 0; i < n && same; ++i) same = same_bits(out[i], want[i]);
                    return same;
                });
            }
        }
    }
}
