/*
 * Checks how the average is seeded and then smoothed, how a bar with an overflowing force is
 * passed over, and which periods are refused.
 */
#include "core/indicators/volume/force_index.hpp"

#include <optional>

#include "check.hpp"

using namespace brenzo::core;

TEST(force_index_smooths_the_raw_force) {
    ForceIndex one = ForceIndex::create(1).value();
    CHECK(!one.step(10, 5));
    CHECK(*one.step(12, 5) == 10.0 && *one.step(11, 3) == -3.0 && *one.step(11, 0) == 0.0);
    ForceIndex f = ForceIndex::create(3).value();
    CHECK(f.warmup_period() == 4);
    f.step(10, 1);
    CHECK(!f.step(11, 2) && !f.step(13, 1));
    // The raw forces 2, 2 and -4 seed the average with their mean, 0.
    CHECK(*f.step(12, 4) == (2.0 + 2.0 - 4.0) / 3.0);
    CHECK(f.is_ready());
    // Alpha is 2 / (3 + 1) = 0.5, so the raw force 2 moves the average from 0 to 1.
    CHECK(*f.step(14, 1) == std::fma(0.5, 2.0, 0.5 * 0.0));
}

TEST(force_index_skips_an_overflowing_force) {
    ForceIndex f = ForceIndex::create(1).value();
    f.step(-1e300, 1);
    CHECK(!f.step(1e300, 1e10));  // 2e300 * 1e10 overflows
    CHECK(*f.step(3e299, 1.0) == 3e299 - 1e300);  // measured from the skipped bar
    CHECK(f.is_ready());
    CHECK(ForceIndex::create(0).error() == CoreError::period_zero());
    CHECK(ForceIndex::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
}
