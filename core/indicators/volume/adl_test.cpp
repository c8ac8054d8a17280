#include "core/indicators/volume/adl.hpp"

#include <limits>

#include "check.hpp"
#include "core/indicators/volume/intraday_intensity.hpp"
#include "core/indicators/volume/money_flow.hpp"

using namespace brenzo::core;

static Candle bar(double h, double l, double c, double v) { return Candle{c, h, l, c, v, 0}; }

TEST(adl_accumulates_the_money_flow_volume) {
    Adl a = Adl::create().value();
    CHECK(!a.value());
    CHECK(a.update(bar(12, 10, 11.5, 100)) == 50.0);
    CHECK(a.update(bar(12, 10, 11.5, 100)) == 100.0);
    CHECK(a.update(bar(10, 10, 10, 100)) == 100.0);  // zero range adds nothing
    CHECK(a.update(bar(12, 10, 10, 100)) == 0.0);    // closing at the low
    a.reset();
    CHECK(!a.value() && !a.is_ready());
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

// A valid bar whose range overflows (high - low beyond the float limit) is
// placed in its range like any other: closing at its high it adds its whole
// volume, at its middle nothing; the line stays finite and goes on.
TEST(adl_bar_with_overflowing_range_keeps_the_line) {
    const double big = std::numeric_limits<double>::max();
    Adl a = Adl::create().value();
    CHECK(a.update(bar(big, -big, big, 10)) == 10.0);
    CHECK(a.update(bar(big, -big, 0.0, 10)) == 10.0);
    CHECK(a.update(bar(big, -big, -big, 4)) == 6.0);
    CHECK(a.update(bar(big, -big * 0.5, big, 8)) == 14.0);
    CHECK(a.update(bar(12, 10, 11.5, 100)) == 64.0);
}

TEST(money_flow_volume_keeps_ordinary_bars_bit_for_bit) {
    // The plain formula, evaluated here in its own order.
    const double h = 101.37, l = 99.61, c = 100.03, v = 777.7;
    CHECK_BITS(money_flow_volume(h, l, c, v), ((c - l) - (h - c)) / (h - l) * v);
    CHECK_BITS(money_flow_volume(5.0, 5.0, 5.0, 9.0), 0.0);
}
