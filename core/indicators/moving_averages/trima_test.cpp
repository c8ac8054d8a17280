/*
 * Tests the trima, hma and smma averages, mostly by sending one input down two roads and comparing
 * the results. One state takes the column through a batch or fast routine, while a second, created
 * alike, takes it value by value or through an exact loop. Exact batches must match bit for bit;
 * fast kernels get a small tolerance on their rows, but the state they leave is still compared by
 * bits.
 */
#include "core/indicators/moving_averages/trima.hpp"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"
#include "core/indicators/moving_averages/hma.hpp"
#include "core/indicators/moving_averages/smma.hpp"
#include "core/traits.hpp"

using namespace brenzo::core;

TEST(trima_new_stage_windows) {
    // Columns are period, stage1 window, stage2 window. The two windows add up to period + 1, as 5
    // + 6 = 11 for period 10, so the first answer comes on accepted input number period.
    const std::size_t table[][3] = {{9, 5, 5}, {10, 5, 6}, {1, 1, 1}, {2, 1, 2}, {4, 2, 3}};
    for (const auto& row : table) {
        TrimaState s = trima_new(row[0]).value();
        CHECK_EQ(s.stage1.period, row[1]);
        CHECK_EQ(s.stage2.period, row[2]);
    }
    CHECK(trima_new(0).error().kind == ErrorKind::PeriodZero);
    CHECK(trima_new(MAX_PERIOD + 1).error().kind == ErrorKind::InvalidPeriod);
}

TEST(trima_step_by_hand) {
    TrimaState s = trima_new(5).value();
    for (double x : {1.0, 2.0, 3.0, 4.0}) CHECK(!trima_step(s, x));
    // The infinity must leave both stages as they were, so that the 5.0 after it counts as the
    // fifth input and completes the two windows of 3.
    CHECK(!trima_step(s, INFINITY));
    CHECK_BITS(*trima_step(s, 5.0), 3.0);  // mean of 2, 3, 4
}

TEST(hma_root_windows) {
    // Columns are period, half window, root window. The half rounds down but stays at least 1; the
    // root goes to the nearest integer, so 6 (2.449) gives 2 and 7 (2.646) gives 3.
    const std::size_t table[][3] = {{1, 1, 1}, {2, 1, 1}, {3, 1, 2}, {6, 3, 2}, {7, 3, 3}, {9, 4, 3}, {16, 8, 4},
                                    {MAX_PERIOD, MAX_PERIOD / 2, 4096}};
    for (const auto& row : table) {
        CHECK_EQ(hma_root_window(row[0]), row[2]);
        if (row[0] < 100) {
            HmaState s = hma_new(row[0]).value();
            CHECK_EQ(s.half_wma.period, row[1]);
            CHECK_EQ(s.root_wma.period, row[2]);
        }
    }
}

TEST(hma_batch_bit_identical_to_steps) {
    std::mt19937_64 g(2);
    std::normal_distribution<double> d(0.0, 1.0);
    std::vector<double> x(2000);
    double v = 10.0;
    for (auto& e : x) e = (v += d(g));
    x[300] = std::nan("");
    x[900] = 1.7e308;  // (h + h) - f overflows for the small windows
    for (std::size_t p : {1, 2, 4, 25}) {
        HmaState a = hma_new(p).value(), b = hma_new(p).value();
        std::vector<double> out(x.size());
        hma_batch_exact(a, x.data(), x.size(), out.data(), out.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            auto r = hma_step(b, x[i]);
            if (r) CHECK_BITS(out[i], *r);
            else CHECK(std::isnan(out[i]));
        }
        CHECK_BITS(a.root_wma.weighted_sum, b.root_wma.weighted_sum);
        CHECK_BITS(a.full_wma.sum, b.full_wma.sum);
        CHECK_EQ(a.half_wma.head, b.half_wma.head);
    }
}

TEST(smma_kernel_leaves_the_seed_state) {
    std::vector<double> x(1000);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.01 * double(i)) * 10.0;
    Smma a = Smma::create(7).value(), b = Smma::create(7).value();
    std::vector<double> fo(x.size()), eo(x.size());
    smma_fast_kernel(a, x.data(), x.size(), fo.data(), fo.size());
    default_batch_loop(b, x.data(), x.size(), eo.data(), eo.size());
    CHECK_EQ(a.seed_count, b.seed_count);
    CHECK_BITS(a.seed_sum, b.seed_sum);
    // Row 6 is the first with 7 inputs behind it and must match exactly; later rows only to within
    // 1e-12.
    CHECK_BITS(fo[6], eo[6]);
    CHECK_BITS(a.value_, fo.back());
    for (std::size_t i = 6; i < x.size(); ++i) CHECK(std::fabs(fo[i] - eo[i]) <= 1e-12);
}

TEST(trima_batch_is_the_streaming_step_on_long_columns) {
    for (std::size_t p : {1u, 2u, 3u, 4u, 9u, 14u, 30u, 301u}) {
        const std::string name = "TRIMA(" + std::to_string(p) + ")";
        auto make = [p] { return Trima::create(p).value(); };
        brenzo::testing::sweep_long_columns(name, make, p, {1.0, std::nan(""), 2.0});
    }
}

TEST(trima_batch_fast_agrees_and_rebuilds_the_state) {
    using brenzo::testing::walk_with_hazards;
    for (std::size_t p : {1u, 2u, 5u, 14u, 60u}) {
        for (std::size_t n : {p, p + 5, p + 3000, std::size_t{40000}}) {
            Trima fast = Trima::create(p).value(), exact = Trima::create(p).value();
            const auto x = walk_with_hazards(n, n + p, {});
            std::vector<double> fo(n), eo(n);
            fast.batch_fast(x.data(), n, fo.data(), n);
            exact.batch(x.data(), n, eo.data(), n);
            for (std::size_t i = 0; i + 1 < p; ++i) CHECK_BITS(fo[i], NO_VALUE);
            for (std::size_t i = p - 1; i < n; ++i) CHECK(std::fabs(fo[i] - eo[i]) <= 1e-11 * (1.0 + std::fabs(eo[i])));
            Trima rebuilt = Trima::create(p).value();
            // Both stages together reach back exactly p inputs: for p = 5 the windows are 3 and 3,
            // spanning 3 + 3 - 1 = 5. Each n here is at least p, so n - p cannot wrap.
            for (std::size_t k = n - p; k < n; ++k) rebuilt.update(x[k]);
            CHECK_BITS(*fast.value(), *rebuilt.value());
            CHECK_BITS(*fast.update(100.5), *rebuilt.update(100.5));
        }
    }
}
