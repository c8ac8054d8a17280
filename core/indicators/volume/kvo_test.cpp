/*
 * Drives the oscillator with a few hand-made bars and reads its trend and accumulated range
 * directly, since the answer stays empty until both averages are seeded.
 */
#include "core/indicators/volume/kvo.hpp"

#include <optional>

#include "check.hpp"

using namespace brenzo::core;

TEST(kvo_trend_cumulative_range_and_force) {
    Kvo k = Kvo::create(1, 2).value();
    CHECK(!k.kvo_step(10, 8, 9, 100));
    CHECK(!k.kvo_step(11, 9, 10, 100));  // force 10000: trend +1 from none, cm = 2 + 2
    CHECK(k.trend == 1 && k.cumulative_range == 4.0);
    // The range share 2 / 6 gives the force 6666.67; the slow average seeds at (10000 + 6666.67) /
    // 2 = 8333.33, and fast minus slow is -1666.67.
    CHECK(*k.kvo_step(12, 10, 11, 50) == -1666.666666666667);
    // The share 2 / 8 gives the force 7500, and the slow average moves to 7777.78.
    CHECK(*k.kvo_step(12, 10, 11, 50) == -277.7777777777783);  // unchanged hlc keeps the trend
    CHECK(k.cumulative_range == 8.0 && k.is_ready());
}

TEST(kvo_no_trend_and_reversal) {
    Kvo k = Kvo::create(1, 3).value();
    k.kvo_step(10, 8, 9, 100);
    k.kvo_step(10, 8, 9, 100);  // equal hlc: no trend, force 0
    CHECK(k.trend == 0 && k.cumulative_range == 4.0 && k.fast_average.value == 0.0);
    k.kvo_step(12, 9, 10, 100);  // +1 from none: 2 + 3
    CHECK(k.cumulative_range == 5.0);
    k.kvo_step(9, 8, 8, 100);  // reversal: previous range 3 + 1
    CHECK(k.trend == -1 && k.cumulative_range == 4.0);
    CHECK(Kvo::create(55, 34).error() == CoreError::invalid_period("KVO needs fast < slow"));
    CHECK(Kvo::create(0, 34).error() == CoreError::period_zero());
    Kvo d = Kvo::create(34, 55).value();
    // One bar more than the slow period, because the first bar yields no force.
    CHECK(d.warmup_period() == 56);
    k.reset();
    CHECK(!k.prev_range && k.trend == 0 && k.cumulative_range == 0.0 && !k.is_ready());
}
