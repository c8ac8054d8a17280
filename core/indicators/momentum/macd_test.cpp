/*
 * Holds the MACD column routines to the per-input step, which serves as the reference. The exact
 * road must match it bit for bit, in its rows and in the state it leaves, while the look-ahead
 * kernel may differ slightly after the warm-up. Inputs are seeded walks, so a failing case can be
 * repeated. The later tests sweep the block road for each output column, for MACDFIX and for the
 * histogram alone, and then feed it values near the limit of a double.
 */
#include "core/indicators/momentum/macd.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include "check.hpp"
#include "core/fast/fast.hpp"
#include "core/fast/dispatch.hpp"
#include "core/traits.hpp"

using namespace brenzo::core;
using brenzo::testing::same_bits;
using brenzo::testing::ulp_distance;

namespace {

// A repeatable random walk from 100. The shift leaves 53 bits, so the signed value is not negative
// and the remainder lies in 0 to 2000: each move is between -1.0 and 1.0 in thousandths.
std::vector<double> walk(std::size_t n, std::uint64_t seed) {
    std::vector<double> x(n);
    double v = 100.0;
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        v += static_cast<double>(static_cast<std::int64_t>(seed >> 11) % 2001 - 1000) / 1000.0;
        x[i] = v;
    }
    return x;
}

// Reference rows from the per-input step.
std::vector<double> by_update(MacdState s, const std::vector<double>& x) {
    // The state came in by value, so the caller's own is not advanced and can start the run under
    // test.
    std::vector<double> out(3 * x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        auto t = s.update(x[i]);
        for (int k = 0; k < 3; ++k) out[3 * i + k] = t ? (*t)[k] : NO_VALUE;
    }
    return out;
}

// Two NaNs count as equal whatever their bits, since they mark rows without an answer; other
// values must agree in every bit.
bool rows_identical(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::isnan(a[i]) && std::isnan(b[i])) && !same_bits(a[i], b[i])) return false;
    return true;
}

// Fast, slow and signal periods, in the order create takes them; f must be below s or create fails
// and value() has nothing to give.
struct Periods {
    std::size_t f, s, g;
};
// The last set has a signal far longer than its averages, so its warm-up of 3 + 600 - 1 = 602 rows
// is nearly all the signal's.
const Periods PERIODS[] = {{12, 26, 9}, {1, 2, 1}, {3, 5, 1}, {5, 40, 17}, {2, 3, 600}};

}  // namespace

TEST(macd_batch_is_bit_identical_to_update) {
    for (const Periods& p : PERIODS) {
        // Besides the empty column, the lengths straddle the warm-up: for 12, 26, 9 they are 33
        // rows, which give no triple, and 34, which give exactly one.
        for (std::size_t n : {std::size_t(0), p.s + p.g - 2, p.s + p.g - 1, std::size_t(1000), std::size_t(1533)}) {
            const auto x = walk(n, 3 + n);
            MacdState fresh = MacdState::create(p.f, p.s, p.g).value();
            const auto ref = by_update(fresh, x);
            MacdState s = fresh;
            std::vector<double> out(3 * n);
            batch_macd(s, x.data(), n, out.data(), out.size());
            CHECK(rows_identical(out, ref));
            // The end state continues the series as update does.
            MacdState u = fresh;
            for (double v : x) u.update(v);
            for (double v : walk(40, 99)) {
                auto a = s.update(v), b = u.update(v);
                // Matters for the short columns: a batch that ended inside the warm-up must become
                // ready on the same later input as the step.
                CHECK(a.has_value() == b.has_value());
                if (a && b)
                    for (int k = 0; k < 3; ++k) CHECK_BITS((*a)[k], (*b)[k]);
            }
        }
    }
}

TEST(macd_lookahead_near_exact) {
    for (const Periods& p : PERIODS) {
        for (std::size_t n : {p.s + p.g - 1, p.s + p.g + 7, std::size_t(1300), std::size_t(4099)}) {
            const auto x = walk(n, 17 + n);
            const MacdState s = MacdState::create(p.f, p.s, p.g).value();
            const auto ref = by_update(s, x);
            // Same order as coefficients() in macd.cpp; the kernel reads them by position.
            const double c[8] = {s.fast.alpha,        1.0 - s.fast.alpha,   s.slow.alpha,
                                 1.0 - s.slow.alpha,  s.signal.alpha,       1.0 - s.signal.alpha,
                                 settle_tolerance(p.f), settle_tolerance(p.s)};
            std::vector<double> got(3 * n);
            double end[3];
            // Called directly, so that a refusal fails the test instead of passing unseen through
            // the exact fallback. The shortest n is the warm-up itself, the least macd_fast_kernel
            // would hand over.
            CHECK(fast::macd_lookahead_bounded(x.data(), n, p.f, p.s, p.g, c, FAST_INPUT_BOUND, got.data(), end));
            // Counts values, not rows: for 12, 26, 9 it is 3 * 34 = 102. The last of these rows
            // already holds the first triple, so that one must be exact too.
            const std::size_t w = 3 * (p.s + p.g - 1);
            // Warm-up rows are exact; later ones close to the exact path.
            for (std::size_t i = 0; i < 3 * n; ++i) {
                if (i < w) CHECK((std::isnan(ref[i]) && std::isnan(got[i])) || same_bits(ref[i], got[i]));
                else CHECK(std::fabs(got[i] - ref[i]) <= 1e-12 * std::fmax(1.0, std::fabs(ref[i])));
            }
        }
    }
}

TEST(macd_fast_kernel_falls_back_and_leaves_state) {
    auto x = walk(500, 5);
    x[200] = 1e200;  // within the whole-column bound, beyond the kernel's
    MacdState a = MacdState::create(12, 26, 9).value(), b = a;
    std::vector<double> fa(1500), fb(1500);
    batch_macd(a, x.data(), x.size(), fa.data(), fa.size());
    macd_fast_kernel(b, x.data(), x.size(), fb.data(), fb.size());
    // Bit equality, not closeness: after a refusal the fast routine runs batch_macd from a state
    // it has not yet written to, over whatever the kernel left in the output.
    CHECK(rows_identical(fa, fb));
    // A NaN sends both to the per-row path, where it does not count.
    x[200] = std::nan("");
    MacdState c = MacdState::create(12, 26, 9).value();
    batch_macd(c, x.data(), x.size(), fa.data(), fa.size());
    CHECK(rows_identical(fa, by_update(MacdState::create(12, 26, 9).value(), x)));
    // Row 200 starts at 3 * 200 = 600, so these are its MACD value and its histogram.
    CHECK(std::isnan(fa[600]) && std::isnan(fa[602]));
    // 1e301 also fails the whole-column bound; the per-row path gives the
    // same values as update.
    x[200] = 1e301;
    MacdState d = MacdState::create(12, 26, 9).value();
    batch_macd(d, x.data(), x.size(), fa.data(), fa.size());
    CHECK(rows_identical(fa, by_update(MacdState::create(12, 26, 9).value(), x)));
}

TEST(macd_hand_values) {
    // fast 1, slow 2, signal 1: the first triple on input 2.
    MacdState s = MacdState::create(1, 2, 1).value();
    // The slow average needs two inputs for its seed, so the first gives no triple.
    CHECK(!s.update(4.0));
    auto t = s.update(10.0);
    CHECK(t.has_value());
    // The fast average of period 1 is the input, 10, and the slow seed is the mean of 4 and 10, 7:
    // the line is 3.
    CHECK_BITS((*t)[0], 10.0 - (4.0 + 10.0) / 2.0);
    // A signal of period 1 is the line itself, which leaves a histogram of exactly zero.
    CHECK_BITS((*t)[1], (*t)[0]);
    CHECK_BITS((*t)[2], 0.0);
    // MACDFIX follows 0.15 and 0.075 after its 12 and 26 seeds.
    MacdState f = MacdState::create_fix(1).value();
    // create_fix writes 0.85 and 0.925 as literals; they must be the same doubles as the
    // subtraction gives.
    CHECK(f.fast.alpha == 0.15 && f.fast.one_minus_alpha == 1.0 - 0.15);
    CHECK(f.slow.alpha == 0.075 && f.slow.one_minus_alpha == 1.0 - 0.075);
    CHECK_EQ(f.warmup_period(), std::size_t(26));
}

// ----- the block road against the step, column by column -----

#include <cfloat>
#include <string>

#include "block_roads.hpp"
#include "core/indicators/momentum/macd_histogram.hpp"

namespace {

using brenzo::testing::RowColumn;
using brenzo::testing::same_average;

// Compares the running state as well as the last triple, the input before included: a difference
// there might show only on later inputs, when a value repeats.
bool same_macd(const MacdState& a, const MacdState& b) {
    if (a.last.has_value() != b.last.has_value()) return false;
    if (a.last)
        for (int k = 0; k < 3; ++k)
            if (!same_bits((*a.last)[k], (*b.last)[k])) return false;
    return same_average(a.fast, b.fast) && same_average(a.slow, b.slow) && same_average(a.signal, b.signal) &&
           same_bits(a.halt.previous, b.halt.previous);
}

// The factory holds its own copy of fresh and starts each run from it. The comparison takes the
// whole MACD state, not just column K.
template <int K>
void sweep_column(const std::string& name, MacdState fresh) {
    brenzo::testing::sweep_block_roads(
        name + " column " + std::to_string(K), [fresh] { return RowColumn<K, MacdState>{fresh}; },
        fresh.warmup_period(),
        [](const RowColumn<K, MacdState>& a, const RowColumn<K, MacdState>& b) { return same_macd(a.s, b.s); });
}

void sweep_macd(const std::string& name, const MacdState& fresh) {
    sweep_column<0>(name, fresh);
    sweep_column<1>(name, fresh);
    sweep_column<2>(name, fresh);
}

}  // namespace

TEST(macd_block_road_matches_updates) {
    for (const Periods& p : {Periods{12, 26, 9}, Periods{1, 2, 1}, Periods{3, 5, 1}, Periods{5, 40, 17}})
        sweep_macd("MACD(" + std::to_string(p.f) + "," + std::to_string(p.s) + "," + std::to_string(p.g) + ")",
                   MacdState::create(p.f, p.s, p.g).value());
    // These averages carry constants that do not follow from their periods, so the road must take
    // its coefficients from the state.
    sweep_macd("MACDFIX(9)", MacdState::create_fix(9).value());
    sweep_macd("MACDFIX(1)", MacdState::create_fix(1).value());
}

TEST(macd_histogram_block_road_matches_updates) {
    for (const Periods& p : {Periods{12, 26, 9}, Periods{1, 2, 1}, Periods{2, 3, 600}})
        brenzo::testing::sweep_block_roads(
            "MacdHistogram(" + std::to_string(p.f) + "," + std::to_string(p.s) + "," + std::to_string(p.g) + ")",
            [p] { return MacdHistogram::create(p.f, p.s, p.g).value(); }, p.s + p.g - 1,
            [](const MacdHistogram& a, const MacdHistogram& b) { return same_macd(a.macd, b.macd); });
}

// Lines that overflow with finite averages: the MACD value is not finite, the
// signal does not take it, and the road's block is taken by the step.
TEST(macd_block_road_line_overflow) {
    std::vector<double> x = brenzo::testing::walk(3000, 8);
    // Odd rows get the largest double and even rows its negative, well after the longest warm-up
    // here, 34 rows, so the averages are already seeded.
    for (std::size_t k = 1000; k < 1040; ++k) x[k] = k % 2 ? DBL_MAX : -DBL_MAX;
    for (std::size_t k = 2000; k < 2004; ++k) x[k] = 1e308;
    for (const Periods& p : {Periods{1, 2, 1}, Periods{12, 26, 9}}) {
        const MacdState fresh = MacdState::create(p.f, p.s, p.g).value();
        const auto ref = by_update(fresh, x);
        MacdState s = fresh;
        std::vector<double> out(3 * x.size());
        s.batch(x.data(), x.size(), out.data(), out.size());
        CHECK(rows_identical(out, ref));
        // by_update stepped a copy and returned only rows, so a second state is stepped here to
        // compare the end states.
        MacdState u = fresh;
        for (double v : x) u.update(v);
        CHECK(same_macd(s, u));
    }
}
