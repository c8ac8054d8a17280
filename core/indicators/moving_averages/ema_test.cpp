// EMA whole-column routines: the exact batch against a plain step reference,
// and the fast kernel's eligibility, values and rebuilt state.
#include "core/indicators/moving_averages/ema.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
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

// The exponential average written out plainly: seed with the mean of the
// first p finite inputs summed from -0.0, then fma(alpha, x, (1 - alpha) * v).
struct RefEma {
    std::size_t p;
    // The seed starts at -0.0 because that is the neutral start for a sum: -0.0 + -0.0 stays -0.0,
    // while 0.0 + -0.0 gives 0.0, and the checks compare bits.
    double alpha, d, value = 0.0, seed = -0.0;
    std::size_t count = 0;
    bool ready = false;
    // Period 3 gives alpha = 2 / 4 = 0.5 and d = 0.5.
    explicit RefEma(std::size_t period)
        : p(period), alpha(2.0 / (static_cast<double>(period) + 1.0)), d(1.0 - alpha) {}

    std::optional<double> step(double x) {
        // A row that is not finite gives no value and leaves seed, count and value alone, so
        // seeding simply takes one row longer.
        if (!std::isfinite(x)) return std::nullopt;
        // The product d * value is rounded first and the fma rounds once more. Another grouping of
        // the same formula could differ in the last bit and fail the comparison.
        if (ready) return value = std::fma(alpha, x, d * value);
        seed = seed + x;
        // Counting ends with the seed, since the ready branch returns earlier; count then stays at
        // p.
        if (++count < p) return std::nullopt;
        ready = true;
        return value = seed / static_cast<double>(p);
    }
};


void check_same_state(const ExponentialAverage& a, const RefEma& b) {
    CHECK_EQ(a.seeded, b.ready);
    CHECK_EQ(a.seed_count, b.count);
    CHECK_BITS(a.seed_sum, b.seed);
    // Before the seed is complete the reference's value is only its initial 0.0, so it is compared
    // once ready.
    if (b.ready) CHECK_BITS(a.value, b.value);
}

void check_same_state(const ExponentialAverage& a, const ExponentialAverage& b) {
    CHECK_EQ(a.seeded, b.seeded);
    CHECK_EQ(a.seed_count, b.seed_count);
    CHECK_BITS(a.seed_sum, b.seed_sum);
    // Unlike the check against the reference, this compares value even when the averages are not
    // seeded.
    CHECK_BITS(a.value, b.value);
}

Ema make(std::size_t p) { return Ema::create(p).value(); }

std::vector<double> wide(std::size_t n, std::uint64_t seed) { return wide_magnitudes(n, seed); }

// ----- exact batch -----

TEST(ema_batch_matches_steps_bit_for_bit) {
    // Each case gives a period, the inputs fed beforehand and the column. With a NaN during
    // seeding and period 3, the rows 1, NaN, 2, 3 seed at (1 + 2 + 3) / 3 = 2, and the 4 then
    // gives 0.5 * 4 + 0.5 * 2 = 3.
    check_batch_matches_steps<RefEma>(
        {
            {"fresh long column", 10, {}, wide(500, 1)},
            {"period 1", 1, {}, wide(40, 2)},
            {"exactly the period", 6, {}, wide(6, 3)},
            {"shorter than the period", 6, {}, wide(4, 4)},
            {"empty column", 3, {}, {}},
            {"NaN during seeding", 3, {}, {1.0, QNAN, 2.0, 3.0, 4.0}},
            {"infinity after seeding", 4, {}, with_value(wide(100, 5), 50, INF)},
            {"not fresh: seeding in progress", 5, {1.0, 2.0}, wide(60, 6)},
            {"not fresh: seeded", 5, wide(9, 7), wide(60, 8)},
            {"only NaN fed before: still fresh", 5, {QNAN}, wide(60, 9)},
        },
        make, [](const Ema& e, const RefEma& ref) { check_same_state(e.avg, ref); },
        [](std::size_t) { return wide(30, 10); });
}

bool same_average(const Ema& a, const Ema& b) {
    const ExponentialAverage &x = a.avg, &y = b.avg;
    // Period and alpha are left out: they are fixed at creation, so only averages of the same
    // period should be compared here.
    return x.seeded == y.seeded && x.seed_count == y.seed_count && same_bits(x.seed_sum, y.seed_sum) &&
           same_bits(x.value, y.value);
}

TEST(ema_block_road_matches_updates) {
    for (std::size_t p : {1, 2, 14, 100})
        brenzo::testing::sweep_block_roads("EMA(" + std::to_string(p) + ")", [p] { return make(p); }, p,
                                           same_average);
}

TEST(ema_batch_small_examples) {
    Ema e = make(3);
    const double x[4] = {1, 2, 3, 4};
    double out[4];
    // The seed is (1 + 2 + 3) / 3 = 2; with alpha 0.5 the 4 moves it to 3, and the update with 5
    // below goes on from there to 4.
    e.batch(x, 4, out, 4);
    CHECK(std::isnan(out[0]) && std::isnan(out[1]));
    CHECK_BITS(out[2], 2.0);
    CHECK_BITS(out[3], 3.0);
    CHECK_BITS(*e.update(5.0), 4.0);

    // A short column leaves the seed half done; updates complete it.
    Ema s = make(3);
    const double y[2] = {1.0, 2.0};
    s.batch(y, 2, out, 2);
    CHECK(!s.is_ready());
    CHECK_EQ(s.avg.seed_count, std::size_t{2});
    // The third input completes the seed across the two calls: (1 + 2 + 6) / 3 = 3.
    CHECK_BITS(*s.update(6.0), 3.0);
}

// ----- fast kernel -----

using FastRun = brenzo::testing::FastRun<Ema>;

FastRun run_both(std::size_t p, const std::vector<double>& before, const std::vector<double>& x) {
    return brenzo::testing::run_twins<Ema>([p] { return make(p); }, before, x);
}

// The kernel's fingerprint: the seed of batch, the four-tap formula's values
// after it, and the rebuilt state.
void check_kernel_result(const FastRun& r, const std::vector<double>& x, std::size_t p, const char* name) {
    // Needs a finite column of at least p rows, as the seed and the last row are read without a
    // test.
    const std::size_t n = x.size();
    // Mismatches are counted and reported as one failure under the case's name, rather than one
    // for each row.
    std::size_t bad = 0;
    double seed = -0.0;
    for (std::size_t i = 0; i < p; ++i) seed = seed + x[i];
    const double y0 = seed / static_cast<double>(p);
    for (std::size_t i = 0; i + 1 < p; ++i) bad += std::bit_cast<std::uint64_t>(r.out_fast[i]) != WARMUP_BITS;
    bad += !same_bits(r.out_fast[p - 1], y0);
    // The seed must equal the exact batch's bit for bit, since both add the same inputs in the
    // same order from -0.0. Later rows are held to the four-tap reference instead, whose rounding
    // may differ from the step's.
    bad += !same_bits(r.out_fast[p - 1], r.out_exact[p - 1]);
    std::vector<double> want(n, 0.0);
    const ExponentialAverage& a = r.fast.avg;
    const double last = brenzo::testing::ref_ema_taps(x.data(), p, n, a.alpha, a.one_minus_alpha, y0, want.data());
    for (std::size_t i = p; i < n; ++i) bad += !same_bits(r.out_fast[i], want[i]);
    bad += !a.seeded;
    bad += !same_bits(a.value, last);
    // Also holds when n == p: the last row is then the seed itself.
    bad += !same_bits(a.value, r.out_fast[n - 1]);
    // The seeding fields are rebuilt too, so that the average is left as the exact batch would
    // leave it and is no longer taken for fresh.
    bad += !same_bits(a.seed_sum, seed);
    bad += a.seed_count != p;
    if (bad) brenzo::testing::fail(__FILE__, __LINE__, std::string("kernel result: ") + name);
}

// Each case gives the period, the inputs fed before, the column length, a position and a value for
// it, and whether the kernel should take the column. The bound of 1e100 is inclusive. Bad values
// in the last row matter most: by then nearly all rows are done, yet the exact batch must still
// start from a fresh average. Inputs that are not finite leave an average fresh, because update
// returns before it reaches the average.
TEST(ema_kernel_eligibility) {
    brenzo::testing::check_kernel_eligibility<Ema>(
        {
            {"one shorter than the period", 9, {}, 8, 99, 0.0, false},
            {"exactly the period: only the seed", 9, {}, 9, 99, 0.0, true},
            {"empty", 4, {}, 0, 99, 0.0, false},
            {"long clean column", 12, {}, 1237, 99, 0.0, true},
            {"value exactly 1e100", 12, {}, 1237, 300, 1e100, true},
            {"value exactly -1e100 in the seed", 12, {}, 1237, 3, -1e100, true},
            {"next double above 1e100", 12, {}, 1237, 300, ABOVE_BOUND, false},
            {"its negative as the last value", 12, {}, 1237, 1236, -ABOVE_BOUND, false},
            {"NaN in the seed", 12, {}, 1237, 2, QNAN, false},
            {"NaN in block 3", 12, {}, 2000, 1100, QNAN, false},
            {"infinity at the end", 12, {}, 1237, 1236, -INF, false},
            {"seeding in progress", 12, {1.0}, 1237, 99, 0.0, false},
            {"fed only NaN before: still fresh", 12, {QNAN, INF}, 1237, 99, 0.0, true},
            {"period 1", 1, {}, 103, 99, 0.0, true},
        },
        200, make, check_kernel_result,
        [](const Ema& fast, const Ema& exact) { check_same_state(fast.avg, exact.avg); });
}

TEST(ema_kernel_within_a_few_ulp_of_batch) {
    for (std::size_t p : {1, 2, 3, 5, 9, 14, 50, 200}) {
        const auto x = prices(20 * p + 1003, 300 + p);
        const FastRun r = run_both(p, {}, x);
        std::uint64_t worst = 0;
        // Starts at the first row with a value; the rows before it hold the warmup marker, for
        // which a distance means nothing.
        for (std::size_t i = p - 1; i < x.size(); ++i) worst = std::max(worst, ulp_distance(r.out_fast[i], r.out_exact[i]));
        // Rounding differences add up over the average's memory (about p / 2
        // steps), so longer windows get a proportionally wider bound.
        CHECK(worst <= 8 + p / 4);
        check_kernel_result(r, x, p, "prices");
    }
}

// The first call leaves the average seeded, so the second cannot seed afresh from its own column
// and must carry on through the exact batch.
TEST(ema_second_batch_fast_takes_the_exact_path) {
    check_second_batch_fast(make, 7, prices(500, 41), prices(300, 42),
                                             [](const Ema& a, const Ema& b) { check_same_state(a.avg, b.avg); });
}

TEST(ema_updates_after_kernel_follow_batch_closely) {
    for (std::size_t p : {1, 4, 20}) {
        const auto x = prices(30 * p + 11, 50 + p), more = prices(200, 70 + p);
        FastRun r = run_both(p, {}, x);
        // The two averages may start a few ulp apart. Each step scales that gap by 1 - alpha, so
        // it fades instead of building up.
        for (double v : more) CHECK(ulp_distance(answer(r.fast.update(v)), answer(r.exact.update(v))) <= 8);
    }
}

TEST(ema_batch_length_mismatch_is_an_assertion) {
    Ema e = make(2);
    // The lengths are compared before any row is read, so the average must still be fresh
    // afterwards.
    CHECK_EQ(length_mismatch_checks(e, 4, 5), 2);
    CHECK(e.avg.fresh());
}

}  // namespace
