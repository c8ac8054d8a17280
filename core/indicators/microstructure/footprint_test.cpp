/*
 * Checks the footprint's rounding, row order, key limits and tick validation, mostly by feeding
 * trades through update and comparing the returned table, which holds every level so far.
 */
#include "core/indicators/microstructure/footprint.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

TEST(footprint_levels) {
    auto f = Footprint::create(0.5).value();
    CHECK(!f.is_ready());
    Table t = f.update(100.25, 1, true).value();
    CHECK(f.is_ready());
    CHECK_EQ(t.rows, std::size_t{1});
    CHECK_EQ(t.cols, std::size_t{3});
    f.update(100.0, 2, true);
    t = f.update(100.75, 3, false).value();
    // 100.25 / 0.5 = 200.5 rounds to 201 and 201.5 to 202, halves away from zero.
    const std::vector<double> want{100.0, 0, 2, 100.5, 0, 1, 101.0, 3, 0};
    CHECK_EQ(t.rows, std::size_t{3});
    CHECK(t.data == want);
    // A zero-size trade at a new price adds an empty level.
    t = f.update(99.0, 0, false).value();
    CHECK_EQ(t.rows, std::size_t{4});
    // Key 198 sorts below 200, 201 and 202, so the new level comes out as row 0.
    CHECK_BITS(t.data[0], 99.0);
    CHECK_BITS(t.data[1], 0.0);
    CHECK_BITS(t.data[2], 0.0);
    // A rejected trade adds nothing.
    CHECK(!f.update(98.0, -1, true).ok());
    f.reset();
    CHECK(!f.is_ready());
    // A single row shows that reset dropped the four earlier levels.
    CHECK_EQ(f.update(1.0, 1, true).value().rows, std::size_t{1});
}

TEST(footprint_level_price_is_key_times_tick) {
    auto f = Footprint::create(0.1).value();
    Table t = f.update(100.1, 1, true).value();
    // The level price is rebuilt as 1001 * 0.1, which need not have the same bits as the traded
    // 100.1, so the expected value is written as that product.
    CHECK_BITS(t.data[0], 1001.0 * 0.1);
}

TEST(footprint_keys_saturate) {
    CHECK_EQ(footprint_key(1e300, 1e-10), INT64_MAX);
    // This quotient overflows to infinity, which the upper bound catches before the cast.
    CHECK_EQ(footprint_key(std::numeric_limits<double>::max(), 5e-324), INT64_MAX);
    CHECK_EQ(footprint_key(9.3e18, 1.0), INT64_MAX);
    CHECK_EQ(footprint_key(2.5, 1.0), std::int64_t{3});
    auto f = Footprint::create(1e-300).value();
    f.update(1e300, 1, true);
    // Both quotients lie far beyond 2^63, so two different prices share one row.
    CHECK_EQ(f.update(1e299, 1, false).value().rows, std::size_t{1});  // both on the top key
}

TEST(footprint_tick_rules) {
    const CoreError bad{ErrorKind::InvalidTick, "footprint tick_size must be finite and positive"};
    for (double t : {0.0, -0.25, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        CHECK(Footprint::create(t).error() == bad);
}
