// SMA whole-column routines: the exact batch against a plain step reference,
// and the fast kernel's eligibility, values and rebuilt state.
#include "core/indicators/moving_averages/sma.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "average_column_test.hpp"
#include "block_roads.hpp"
#include "check.hpp"
#include "core/assert.hpp"
#include "kernel_eligibility.hpp"
#include "kernel_reference.hpp"
#include "kernel_twins.hpp"

namespace {

using namespace brenzo::core;
using namespace brenzo::testing::average_columns;

// The running simple mean written out plainly: subtract the leaving value,
// add the new one, re-sum oldest first from -0.0 every 16 * p accepted values.
struct RefMean {
    std::vector<double> ring;
    std::size_t p, head = 0, filled = 0, since = 0;
    double sum = 0.0;
    explicit RefMean(std::size_t period) : ring(period, 0.0), p(period) {}

    std::optional<double> step(double x) {
        if (!std::isfinite(x)) return std::nullopt;
        bool spike = false;
        if (filled == p) {
            const double old = ring[head];
            ring[head] = x;
            sum = (sum - old) + x;
            // A value leaving a rest below 2^-16 of it: the window is summed again.
            spike = p > 1 && std::fabs(old) > std::fabs(sum) * 65536.0;
        } else {
            ring[head] = x;
            sum = sum + x;
            ++filled;
        }
        head = (head + 1) % p;
        if (spike) sum = oldest_first_sum(ring, head);
        if (++since >= 16 * p) {
            sum = oldest_first_sum(ring, head);
            since = 0;
        }
        if (filled == p) return sum / static_cast<double>(p);
        return std::nullopt;
    }
    static double oldest_first_sum(const std::vector<double>& r, std::size_t head) {
        double s = -0.0;
        for (std::size_t k = 0; k < r.size(); ++k) s = s + r[(head + k) % r.size()];
        return s;
    }
};


void check_same_state(const RunningMean& a, const RefMean& b) {
    CHECK_EQ(a.head, b.head);
    CHECK_EQ(a.filled, b.filled);
    CHECK_EQ(a.since_reseed, b.since);
    CHECK_BITS(a.sum, b.sum);
    for (std::size_t k = 0; k < b.filled; ++k) CHECK_BITS(a.ring[k], b.ring[k]);
}

void check_same_state(const RunningMean& a, const RunningMean& b) {
    CHECK_EQ(a.head, b.head);
    CHECK_EQ(a.filled, b.filled);
    CHECK_EQ(a.since_reseed, b.since_reseed);
    CHECK_BITS(a.sum, b.sum);
    for (std::size_t k = 0; k < a.filled; ++k) CHECK_BITS(a.ring[k], b.ring[k]);
}

Sma make(std::size_t p) { return Sma::create(p).value(); }

std::vector<double> drifting(std::size_t n, std::uint64_t seed) { return wide_magnitudes(n, seed); }

// ----- exact batch -----

// Later updates continue bit-identically, across further reseeds.
TEST(sma_batch_matches_steps_bit_for_bit) {
    check_batch_matches_steps<RefMean>(
        {
            {"fresh, lap path across reseeds", 3, {}, drifting(200, 1)},
            {"fresh, period 7, many laps and a partial one", 7, {}, drifting(16 * 7 * 3 + 5, 2)},
            {"period 1", 1, {}, drifting(50, 3)},
            {"shorter than the period", 10, {}, drifting(6, 4)},
            {"exactly one period", 10, {}, drifting(10, 5)},
            {"empty column", 4, {}, {}},
            {"NaN inside: element road", 2, {}, {1.0, QNAN, 2.0, 3.0}},
            {"infinity inside a long column", 5, {}, with_value(drifting(300, 6), 170, -INF)},
            {"NaN during warm-up of a long column", 5, {}, with_value(drifting(300, 7), 2, QNAN)},
            {"not fresh: continues the series", 4, {1.5, 2.5, 3.5}, drifting(150, 8)},
            {"not fresh: full window, mid-lap", 3, drifting(20, 9), drifting(120, 10)},
            {"only NaN fed before: still fresh", 3, {QNAN, QNAN}, drifting(100, 11)},
            {"not fresh and empty", 3, {1.0, 2.0}, {}},
            // The column road sums the window again inside its blocks: a
            // value the step skips, gone before the next re-sum, still
            // sends its block to the step.
            {"NaN gone between two re-sums of a block", 3, {}, with_value(prices(700, 12), 100, QNAN)},
            {"infinity gone between two re-sums of a block", 4, {}, with_value(prices(700, 13), 70, INF)},
            {"a spike leaving between two re-sums", 4, {}, with_value(prices(700, 14), 130, 1e30)},
        },
        make, [](const Sma& s, const RefMean& ref) { check_same_state(s.mean, ref); },
        [](std::size_t p) { return drifting(40 * p, 99); });
}

bool same_mean(const Sma& a, const Sma& b) {
    const RunningMean &x = a.mean, &y = b.mean;
    if (x.head != y.head || x.filled != y.filled || x.since_reseed != y.since_reseed) return false;
    if (x.equal.run != y.equal.run || !same_bits(x.equal.last, y.equal.last)) return false;
    if (!same_bits(x.sum, y.sum)) return false;
    for (std::size_t k = 0; k < x.period; ++k)
        if (!same_bits(x.ring[k], y.ring[k])) return false;
    return true;
}

// Re-sums fall inside blocks (p = 7, 33, 200), exactly on their edges
// (p = 32) and every 16 rows (p = 1).
TEST(sma_block_road_matches_updates) {
    for (std::size_t p : {1, 3, 7, 32, 33, 200})
        brenzo::testing::sweep_block_roads("SMA(" + std::to_string(p) + ")", [p] { return make(p); }, p, same_mean);
}

TEST(sma_batch_small_examples) {
    Sma a = make(3);
    const double x[4] = {1, 2, 3, 4};
    double out[4];
    a.batch(x, 4, out, 4);
    CHECK(std::isnan(out[0]) && std::isnan(out[1]));
    CHECK_BITS(out[2], 2.0);
    CHECK_BITS(out[3], 3.0);

    Sma b = make(2);
    const double y[4] = {1.0, QNAN, 2.0, 3.0};
    b.batch(y, 4, out, 4);
    CHECK(std::isnan(out[0]) && std::isnan(out[1]));
    CHECK_BITS(out[2], 1.5);
    CHECK_BITS(out[3], 2.5);

    Sma c = make(5);
    const double z[3] = {1, 2, 3};
    c.batch(z, 3, out, 3);
    CHECK_EQ(c.mean.filled, std::size_t{3});
    CHECK_EQ(c.mean.head, std::size_t{3});
}

TEST(sma_batch_after_reset_repeats_fresh_results) {
    const auto x = drifting(500, 12);
    Sma s = make(6);
    std::vector<double> first(x.size()), second(x.size());
    s.batch(x.data(), x.size(), first.data(), first.size());
    s.reset();
    s.batch(x.data(), x.size(), second.data(), second.size());
    for (std::size_t i = 0; i < x.size(); ++i) CHECK_BITS(first[i], second[i]);
}

TEST(sma_batch_length_mismatch_is_an_assertion) {
    Sma s = make(3);
    CHECK_EQ(length_mismatch_checks(s, 4, 3), 2);
    CHECK(s.mean.fresh());
}

// ----- fast kernel -----

// batch_fast on one object beside batch on its twin; when the kernel
// declines, result and state must equal batch exactly.
using FastRun = brenzo::testing::FastRun<Sma>;

FastRun run_both(std::size_t p, const std::vector<double>& before, const std::vector<double>& x) {
    return brenzo::testing::run_twins<Sma>([p] { return make(p); }, before, x);
}

// The kernel's fingerprint: the lap formula's values and a rebuilt state.
void check_kernel_result(const FastRun& r, const std::vector<double>& x, std::size_t p, const char* name) {
    const std::size_t n = x.size();
    std::vector<double> want(n, 0.0);
    brenzo::testing::ref_sma_laps(x.data(), n, p, want.data());
    std::size_t bad = 0;
    for (std::size_t i = 0; i + 1 < p; ++i) bad += std::bit_cast<std::uint64_t>(r.out_fast[i]) != WARMUP_BITS;
    for (std::size_t i = p - 1; i < n; ++i) bad += !same_bits(r.out_fast[i], want[i]);
    const RunningMean& m = r.fast.mean;
    bad += m.head != n % p;
    bad += m.filled != p;
    bad += m.since_reseed != 0;
    for (std::size_t k = n - p; k < n; ++k) bad += !same_bits(m.ring[k % p], x[k]);
    bad += !same_bits(m.sum, RefMean::oldest_first_sum(m.ring, m.head));
    if (bad) brenzo::testing::fail(__FILE__, __LINE__, std::string("kernel result: ") + name);
}

TEST(sma_kernel_eligibility) {
    brenzo::testing::check_kernel_eligibility<Sma>(
        {
            {"one shorter than the period", 9, {}, 8, 99, 0.0, false},
            {"exactly the period", 9, {}, 9, 99, 0.0, true},
            {"empty", 4, {}, 0, 99, 0.0, false},
            {"long clean column", 5, {}, 1234, 99, 0.0, true},
            {"value exactly 1e100", 5, {}, 1234, 300, 1e100, true},
            {"value exactly -1e100", 5, {}, 1234, 1233, -1e100, true},
            {"next double above 1e100", 5, {}, 1234, 300, ABOVE_BOUND, false},
            {"its negative in the last block", 5, {}, 1234, 1233, -ABOVE_BOUND, false},
            {"NaN at the start", 5, {}, 1234, 0, QNAN, false},
            {"NaN in block 3", 5, {}, 2000, 1100, QNAN, false},
            {"infinity at the end", 5, {}, 1234, 1233, INF, false},
            {"state not fresh", 5, {1.0}, 1234, 99, 0.0, false},
            {"fed only NaN before: still fresh", 5, {QNAN, QNAN, QNAN}, 1234, 99, 0.0, true},
        },
        100, make, check_kernel_result,
        [](const Sma& fast, const Sma& exact) { check_same_state(fast.mean, exact.mean); });
}

TEST(sma_kernel_at_exactly_the_period) {
    const std::vector<double> x = {4.0, 8.0, 1.0, 3.0};
    const FastRun r = run_both(4, {}, x);
    for (int i = 0; i < 3; ++i) CHECK_EQ(std::bit_cast<std::uint64_t>(r.out_fast[i]), WARMUP_BITS);
    CHECK_BITS(r.out_fast[3], 4.0);
    CHECK_EQ(r.fast.mean.head, std::size_t{0});
    CHECK(r.fast.is_ready());
}

TEST(sma_kernel_within_a_few_ulp_of_batch) {
    struct Case {
        std::size_t p, n;
    };
    const Case cases[] = {{1, 1000}, {2, 1001}, {3, 300}, {7, 700}, {8, 803}, {13, 1300}, {20, 2000}, {64, 6400}, {300, 30000}};
    for (const Case& c : cases) {
        // Dyadic prices: every sum is exact, so the only difference left is
        // the multiply by 1/p against the division by p.
        std::vector<double> dyadic = prices(c.n, c.p);
        for (double& v : dyadic) v = std::round(v * 64.0) / 64.0;
        const FastRun a = run_both(c.p, {}, dyadic);
        for (std::size_t i = c.p - 1; i < c.n; ++i) CHECK(ulp_distance(a.out_fast[i], a.out_exact[i]) <= 1);

        // Real-valued prices: both roads round their running sums, and the
        // drift between re-sums grows with the lap (16 * p steps), so the
        // ULP bound is checked on the shorter windows.
        const auto x = prices(c.n, 1000 + c.p);
        const FastRun b = run_both(c.p, {}, x);
        std::uint64_t worst = 0;
        for (std::size_t i = c.p - 1; i < c.n; ++i) worst = std::max(worst, ulp_distance(b.out_fast[i], b.out_exact[i]));
        if (c.p <= 64) CHECK(worst <= 16);
        check_kernel_result(b, x, c.p, "prices");
    }
}

TEST(sma_kernel_resums_at_lap_starts) {
    // Period 3 over 200 values: the window sum is taken afresh at indices 2,
    // 50, 98, 146 and 194. A huge value passing through the window between
    // them leaves the running sum far off, so only the re-summed outputs
    // equal the plain window mean.
    const std::size_t p = 3, n = 200;
    std::mt19937_64 g(5);
    std::uniform_real_distribution<double> u(1.0, 2.0);
    std::vector<double> x(n);
    for (double& v : x) v = u(g);
    for (std::size_t big : {10, 60, 110, 160, 196}) x[big] = 1e20;
    const FastRun r = run_both(p, {}, x);
    const double third = 1.0 / 3.0;
    for (std::size_t s : {2, 50, 98, 146, 194}) CHECK_BITS(r.out_fast[s], third * (((-0.0 + x[s - 2]) + x[s - 1]) + x[s]));
    // Just before each re-sum the drift is still there.
    for (std::size_t s : {49, 97, 145, 193}) {
        const double mean = (x[s - 2] + x[s - 1] + x[s]) / 3.0;
        CHECK(std::fabs(r.out_fast[s] - mean) > 1.0);
    }
}

TEST(sma_kernel_resums_longer_windows) {
    // Period 13 (a group of eight, one of four and one value): the lap-start
    // outputs are the window mean to within rounding, while the running sum
    // in between has drifted by thousands.
    const std::size_t p = 13, lap = 16 * p, n = 5 * lap + 40;
    std::mt19937_64 g(6);
    std::uniform_real_distribution<double> u(1.0, 2.0);
    std::vector<double> x(n);
    for (double& v : x) v = u(g);
    for (std::size_t k = 0; k < 5; ++k) x[p - 1 + k * lap + 50] = 1e20;
    const FastRun r = run_both(p, {}, x);
    for (std::size_t k = 0; k < 5; ++k) {
        const std::size_t s = p - 1 + k * lap;
        long double sum = 0;
        for (std::size_t j = s + 1 - p; j <= s; ++j) sum += x[j];
        const double mean = static_cast<double>(sum / p);
        CHECK(ulp_distance(r.out_fast[s], mean) <= 4);
        if (k > 0) {
            long double before = 0;
            for (std::size_t j = s - p; j < s; ++j) before += x[j];
            CHECK(std::fabs(r.out_fast[s - 1] - static_cast<double>(before / p)) > 1.0);
        }
    }
}

TEST(sma_kernel_period_one) {
    const auto x = prices(200, 3);
    const FastRun r = run_both(1, {}, x);
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (i % 16 == 0) CHECK_BITS(r.out_fast[i], x[i]);
        CHECK(ulp_distance(r.out_fast[i], x[i]) <= 4);
    }
}

// After reset the kernel is eligible again and repeats its first answer.
TEST(sma_second_batch_fast_takes_the_exact_path) {
    const Sma s = check_second_batch_fast(
        make, 6, prices(900, 21), prices(700, 22), [](const Sma& a, const Sma& b) { check_same_state(a.mean, b.mean); });
    CHECK_EQ(s.mean.since_reseed, std::size_t{0});
}

TEST(sma_updates_after_kernel_follow_batch_closely) {
    for (std::size_t p : {1, 4, 10, 33}) {
        const auto x = prices(40 * p + 3, 30 + p), more = prices(50 * p, 60 + p);
        FastRun r = run_both(p, {}, x);
        CHECK_EQ(r.fast.mean.head, r.exact.mean.head);
        for (double v : more) {
            const double a = answer(r.fast.update(v)), b = answer(r.exact.update(v));
            CHECK(ulp_distance(a, b) <= 16);
        }
    }
}

}  // namespace
