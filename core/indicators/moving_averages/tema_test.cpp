/*
 * Checks TEMA at three levels: hand-worked numbers for the step, the fast kernels against exact
 * results, and the batch methods against updates through the shared sweep. DEMA is tested
 * alongside, since it chains the same averages with one stage fewer. The fast kernels must agree
 * in bits only on their first value, while later rows get a small relative tolerance.
 */
#include "core/indicators/moving_averages/tema.hpp"

#include <cmath>
#include <random>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"
#include "core/indicators/moving_averages/dema.hpp"

using namespace brenzo::core;
using brenzo::testing::same_bits;

TEST(tema_step_by_hand) {
    // n = 3 over 1..7: e1 seeded with 2 then 3..6; e2 seeded with 3 then 4, 5;
    // e3 seeded with 4: 6 * 3 - 5 * 3 + 4 = 7.
    TemaState s = tema_new(3).value();
    // The first value needs 3 * 3 - 2 = 7 inputs, so these six answer nothing.
    for (double x : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) CHECK(!tema_step(s, x));
    // A NaN is turned away before it reaches an average, so 7.0 below still counts as the seventh
    // input.
    CHECK(!tema_step(s, std::nan("")));
    CHECK_BITS(*tema_step(s, 7.0), 7.0);
    CHECK_BITS(s.ema1.value, 6.0);
    CHECK_BITS(s.ema2.value, 5.0);
    CHECK_BITS(s.ema3.value, 4.0);
    CHECK(tema_new(0).error().kind == ErrorKind::PeriodZero);
    CHECK(tema_new(MAX_PERIOD + 1).error().kind == ErrorKind::InvalidPeriod);
}

TEST(tema_overflowing_first_average_stops_the_chain) {
    TemaState s = tema_new(2).value();
    CHECK(!tema_step(s, 1.7e308));
    CHECK(!tema_step(s, 1.6e308));  // e1 = (1.7e308 + 1.6e308) / 2 = inf
    CHECK(s.ema1.seeded && std::isinf(s.ema1.value));
    // The step returns on the infinite first average before feeding it on, so the second has
    // counted nothing.
    CHECK_EQ(s.ema2.seed_count, std::size_t(0));
}

namespace {
std::vector<double> walk(std::size_t n) {
    // The fixed seed gives each period the same series.
    std::mt19937_64 g(17);
    std::normal_distribution<double> d(0.0, 1.0);
    std::vector<double> x(n);
    double v = 50.0;
    for (auto& e : x) e = (v += d(g));
    return x;
}
}  // namespace

TEST(tema_and_dema_kernels_seed_exactly_and_stay_close) {
    for (std::size_t p : {1, 2, 5, 40}) {
        auto x = walk(3000);
        TemaState a = tema_new(p).value(), b = tema_new(p).value();
        std::vector<double> fo(x.size()), eo(x.size());
        // The state is fresh and 3000 rows exceed the 118 that p = 40 needs, as the kernel's own
        // path requires.
        tema_fast_kernel(a, x.data(), x.size(), fo.data(), fo.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            auto v = tema_step(b, x[i]);
            eo[i] = v ? *v : std::nan("");
        }
        const std::size_t w = 3 * p - 2;
        for (std::size_t i = 0; i < x.size(); ++i) {
            CHECK_EQ(std::isnan(fo[i]), std::isnan(eo[i]));
            // Row w comes from the seeds, not from the vectorised sweep, hence the exact match;
            // the rows after it may round differently.
            if (i + 1 == w) CHECK_BITS(fo[i], eo[i]);
            if (!std::isnan(eo[i])) CHECK(std::fabs(fo[i] - eo[i]) <= 1e-12 * std::fabs(eo[i]));
        }
        CHECK(a.ema3.seeded);
        CHECK_EQ(a.ema1.seed_count, std::size_t(0));  // seed fields keep their fresh values
        // The sign bit tells an untouched -0.0 from 0.0, which == would not.
        CHECK(std::signbit(a.ema1.seed_sum));

        Dema da = Dema::create(p).value(), db = Dema::create(p).value();
        dema_fast_kernel(da, x.data(), x.size(), fo.data(), fo.size());
        db.batch(x.data(), x.size(), eo.data(), eo.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            CHECK_EQ(std::isnan(fo[i]), std::isnan(eo[i]));
            // DEMA's first value is at row 2 * p - 1, so p = 5 puts it at i = 8.
            if (i + 2 == 2 * p) CHECK_BITS(fo[i], eo[i]);
            if (!std::isnan(eo[i])) CHECK(std::fabs(fo[i] - eo[i]) <= 1e-12 * std::fabs(eo[i]));
        }
        CHECK(da.is_ready());
        CHECK(da.ema2.seeded && da.ema2.seed_count == 0);
    }
}

namespace {
// Compares value before seeding too, so a batch may not leave a stray number in an unseeded
// average.
bool same_average(const ExponentialAverage& x, const ExponentialAverage& y) {
    return x.seeded == y.seeded && x.seed_count == y.seed_count && same_bits(x.seed_sum, y.seed_sum) &&
           same_bits(x.value, y.value);
}
}  // namespace

TEST(dema_and_tema_block_roads_match_updates) {
    for (std::size_t p : {1, 2, 14, 60}) {
        brenzo::testing::sweep_block_roads(
            "DEMA(" + std::to_string(p) + ")", [p] { return Dema::create(p).value(); }, 2 * p - 1,
            [](const Dema& a, const Dema& b) { return same_average(a.ema1, b.ema1) && same_average(a.ema2, b.ema2); });
        // The third stage adds another p - 1 rows of warmup: for p = 14, DEMA starts at row 27 and
        // TEMA at row 40.
        brenzo::testing::sweep_block_roads(
            "TEMA(" + std::to_string(p) + ")", [p] { return Tema::create(p).value(); }, 3 * p - 2,
            [](const Tema& a, const Tema& b) {
                return same_average(a.st.ema1, b.st.ema1) && same_average(a.st.ema2, b.st.ema2) &&
                       same_average(a.st.ema3, b.st.ema3);
            });
    }
}
