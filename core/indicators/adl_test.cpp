/*
 * Checks the running money-flow sum against the per-bar intraday intensity using the same bars.
 * Comparisons are exact, so a change in the order of operations can fail them.
 */
#include "core/indicators/adl.hpp"

#include "check.hpp"
#include "core/indicators/intraday_intensity.hpp"

using namespace brenzo::core;

static Candle bar(double h, double l, double c, double v) { return Candle{c, h, l, c, v, 0}; }

TEST(adl_accumulates_the_money_flow_volume) {
    Adl a = Adl::create().value();
    CHECK(!a.value());
    // The close sits 1.5 above the low and 0.5 below the high: (1.5 - 0.5) / 2 * 100 = 50.
    CHECK(a.update(bar(12, 10, 11.5, 100)) == 50.0);
    CHECK(a.update(bar(12, 10, 11.5, 100)) == 100.0);
    CHECK(a.update(bar(10, 10, 10, 100)) == 100.0);  // zero range adds nothing
    CHECK(a.update(bar(12, 10, 10, 100)) == 0.0);    // closing at the low
    a.reset();
    CHECK(!a.value() && !a.is_ready());
    // A bar without range still makes the line ready, with the value 0 rather than no value.
    a.update(bar(5, 5, 5, 1));
    CHECK(a.value() && *a.value() == 0.0);
}

TEST(intraday_intensity_is_per_bar) {
    IntradayIntensity i = IntradayIntensity::create().value();
    CHECK(i.update(bar(12, 10, 11.5, 100)) == 50.0);
    CHECK(i.update(bar(12, 10, 11.5, 100)) == 50.0);
    CHECK(i.update(bar(10, 10, 10, 100)) == 0.0);
    // Its own order: the volume multiplies before the range divides.
    CHECK(i.update(bar(0.3, 0.0, 0.1, 3.0)) == (((0.1 + 0.1) - 0.3) - 0.0) * 3.0 / 0.3);
    CHECK(i.is_ready() && i.warmup_period() == 1);
}
