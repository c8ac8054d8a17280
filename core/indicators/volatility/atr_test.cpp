/*
 * Holds the streaming step of AtrState up as the reference and runs the column functions against
 * it on random bars. The exact kernel must match it bit for bit in values and final state, while
 * the fast kernel is measured against the exact one within a rounding budget, or exactly where it
 * falls back. The judged road must refuse a column with a bad row and leave the state as it was.
 */
#include "core/indicators/volatility/atr.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "check.hpp"
#include "core/traits.hpp"
#include "kernel_twins.hpp"

using namespace brenzo::core;
using brenzo::testing::same_bits;
using brenzo::testing::ulp_distance;

namespace {

using Bars = brenzo::testing::Hlc;

Bars random_bars(std::size_t n, unsigned seed) { return brenzo::testing::random_hlc(n, seed); }

// Advances s as well as collecting its answers, so the caller can compare the final state too.
// Rows still seeding become NO_VALUE, which lines the result up with a kernel's output row for
// row.
std::vector<double> by_steps(AtrState& s, const Bars& b) {
    std::vector<double> out;
    for (std::size_t i = 0; i < b.h.size(); ++i) {
        const std::optional<double> v = s.step(b.h[i], b.l[i], b.c[i]);
        out.push_back(v ? *v : NO_VALUE);
    }
    return out;
}

// The doubles are compared by bits, so 0.0 and -0.0 count as different. The period and its two
// derived constants are left out.
bool same_state(const AtrState& a, const AtrState& b) {
    return a.prev_close == b.prev_close && same_bits(a.seed_sum, b.seed_sum) && a.seed_count == b.seed_count &&
           same_bits(a.value_, b.value_) && a.seeded == b.seeded;
}

}  // namespace

TEST(atr_step_seed_and_smoothing) {
    AtrState s(3);
    // Adding to -0.0 returns the other operand unchanged, so the stepped sum has the same bits as
    // the kernel's, which starts from the first range itself.
    CHECK(s.fresh() && std::signbit(s.seed_sum));
    CHECK(!s.step(10.0, 8.0, 9.0));    // tr 2 (no previous close)
    CHECK(!s.step(12.0, 11.0, 11.5));  // tr max(1, 3, 2) = 3
    const std::optional<double> v = s.step(11.0, 10.0, 10.5);  // tr max(1, 0.5, 1.5) = 1.5
    CHECK(v && *v == 6.5 / 3.0);
    // The reciprocal is multiplied in, as step does, because dividing by 3.0 could round
    // differently and fail the bit check. The value is about (4.3333 + 4) / 3 = 2.7778.
    const double expect = std::fma(6.5 / 3.0, 2.0, 4.0) * (1.0 / 3.0);  // tr |14.5 - 10.5| = 4
    CHECK_BITS(*s.step(14.5, 14.0, 14.2), expect);
    s.reset();
    CHECK(s.fresh() && s.period == 3 && s.n_minus_1 == 2.0 && s.recip == 1.0 / 3.0);
}

TEST(atr_batch_kernel_matches_steps) {
    const Bars b = random_bars(3000, 5);
    for (std::size_t p : {1, 2, 14, 100}) {
        AtrState a(p), k(p);
        const std::vector<double> ref = by_steps(a, b);
        std::vector<double> out(b.h.size());
        atr_batch_kernel(k, b.h.data(), b.l.data(), b.c.data(), b.h.size(), out.data(), out.size());
        for (std::size_t i = 0; i < out.size(); ++i) CHECK(same_bits(out[i], ref[i]));
        CHECK(same_state(a, k));
    }
    // Streaming branch: fewer rows than the period, then the rest.
    AtrState a(14), k(14);
    const std::vector<double> ref = by_steps(a, b);
    std::vector<double> out(b.h.size());
    // Five rows leave seed_count at 5, so the second call is not fresh either: it steps nine more
    // rows to reach the seed at 14, then hands the rest to the exact column body.
    atr_batch_kernel(k, b.h.data(), b.l.data(), b.c.data(), 5, out.data(), 5);
    atr_batch_kernel(k, b.h.data() + 5, b.l.data() + 5, b.c.data() + 5, b.h.size() - 5, out.data() + 5,
                     b.h.size() - 5);
    for (std::size_t i = 0; i < out.size(); ++i) CHECK(same_bits(out[i], ref[i]));
    CHECK(same_state(a, k));
}

TEST(atr_fast_kernel_within_ulps_of_batch) {
    const Bars b = random_bars(5000, 9);
    for (std::size_t p : {1, 3, 14, 513}) {
        // With n equal to p the seed is the last row and nothing is smoothed, so the final state
        // must still carry the seed value.
        for (std::size_t n : {p, p + 7, p + 8, p + 512, p + 1030, std::size_t{5000}}) {
            AtrState e(p), f(p);
            std::vector<double> oe(n), of(n);
            atr_batch_kernel(e, b.h.data(), b.l.data(), b.c.data(), n, oe.data(), n);
            atr_fast_kernel(f, b.h.data(), b.l.data(), b.c.data(), n, of.data(), n);
            for (std::size_t i = 0; i + 1 < p; ++i) CHECK(std::isnan(of[i]));
            // Both kernels form the seed by the same sum and division, so this row gets no
            // tolerance.
            CHECK_BITS(of[p - 1], oe[p - 1]);
            // lambda = (1/n)(n - 1) is one rounding away from (n - 1)/n, an
            // error the recurrence scales by about n.
            const std::uint64_t budget = 16 + p / 2;
            // The halving is integer division: period 14 allows 23 units and period 513 allows
            // 272.
            for (std::size_t i = p; i < n; ++i) CHECK(ulp_distance(of[i], oe[i]) <= budget);
            CHECK(f.seeded && f.seed_count == p && same_bits(f.seed_sum, e.seed_sum));
            CHECK(f.prev_close == b.c[n - 1]);
            CHECK(same_bits(f.value_, of[n - 1]));
        }
    }
}

TEST(atr_fast_kernel_falls_back_bit_for_bit) {
    Bars b = random_bars(700, 3);
    b.h[600] = 2e100;  // beyond the fast input bound
    // States are taken by value, so each kernel works on its own copy and warm can be passed
    // twice. Only the 700-row call reaches the oversized high at row 600; the shorter ones fall
    // back for their own reasons.
    auto check_same = [&](AtrState f, AtrState e, std::size_t n) {
        std::vector<double> oe(n), of(n);
        atr_batch_kernel(e, b.h.data(), b.l.data(), b.c.data(), n, oe.data(), n);
        atr_fast_kernel(f, b.h.data(), b.l.data(), b.c.data(), n, of.data(), n);
        for (std::size_t i = 0; i < n; ++i) CHECK(same_bits(of[i], oe[i]));
        CHECK(same_state(f, e));
    };
    check_same(AtrState(14), AtrState(14), 700);  // out of bound
    check_same(AtrState(14), AtrState(14), 10);   // fewer rows than the period
    AtrState warm(14);
    warm.step(5.0, 4.0, 4.5);  // not fresh
    check_same(warm, warm, 500);
}

TEST(atr_columns_judge_every_row_before_applying_any) {
    // Row 5 lies inside the 14 seed rows, which are judged before any output, while the other two
    // are found during smoothing, 1999 being the very last row.
    for (std::size_t bad : {std::size_t{5}, std::size_t{600}, std::size_t{1999}}) {
        for (bool far : {false, true}) {
            Bars b = random_bars(2000, 4);
            if (far) b.h[300] = 3e100;  // out of the fast bound, before the bad row
            b.l[bad] = std::nan("");
            for (bool fast : {false, true}) {
                AtrState s(14);
                std::vector<double> out(2000);
                CHECK(!atr_columns(s, b.h.data(), b.l.data(), b.c.data(), 2000, out.data(), 2000, fast));
                // Only the state is promised to be untouched: out may already hold computed rows
                // when a later one fails.
                CHECK(s.fresh());
            }
        }
    }
    Bars b = random_bars(2000, 4);
    b.c[1999] = b.h[1999] + 1.0;  // close above high in the last row
    for (bool fast : {false, true}) {
        AtrState s(14);
        std::vector<double> out(2000);
        CHECK(!atr_columns(s, b.h.data(), b.l.data(), b.c.data(), 2000, out.data(), 2000, fast));
        CHECK(s.fresh());
        // One step makes the state no longer fresh, which takes the other branch, where the whole
        // column is judged before a row is applied.
        AtrState w(14);
        w.step(b.h[0], b.l[0], b.c[0]);
        const AtrState before = w;
        CHECK(!atr_columns(w, b.h.data(), b.l.data(), b.c.data(), 2000, out.data(), 2000, fast));
        CHECK(same_state(w, before));
    }
    // A close equal to the low is still valid, since the column rule includes both ends.
    b.c[1999] = b.l[1999];
    AtrState e(14), f(14);
    std::vector<double> ref = by_steps(e, b), out(2000);
    CHECK(atr_columns(f, b.h.data(), b.l.data(), b.c.data(), 2000, out.data(), 2000, false));
    for (std::size_t i = 0; i < 2000; ++i) CHECK(same_bits(out[i], ref[i]));
    CHECK(same_state(e, f));
}
