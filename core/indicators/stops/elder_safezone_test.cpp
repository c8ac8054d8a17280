#include "core/indicators/stops/elder_safezone.hpp"

#include <array>
#include <cmath>

#include "check.hpp"

using namespace brenzo::core;

namespace {
Candle bar(double h, double l, double c) { return Candle{c, h, l, c, 0.0, 0}; }
}  // namespace

TEST(safezone_averages_only_the_bars_that_penetrated) {
    ElderSafeZone s = ElderSafeZone::create(3, 1.0).value();
    // Down penetrations 0, 2, 0 (lows 10, 10, 8, 9): Ad = 2, not 2/3.
    CHECK(!s.update(bar(12, 10, 11)));
    CHECK(!s.update(bar(12, 10, 11)));
    CHECK(!s.update(bar(12, 8, 11)));
    const auto v = s.update(bar(12, 9, 11));
    CHECK(v.has_value());
    CHECK_EQ((*v)[0], 9.0 - 2.0);
    CHECK_EQ((*v)[1], 1.0);
    // Highs never broke above the previous high: the short candidate is the bar's high.
    const auto f = s.update(bar(12, 9, 9));
    CHECK_EQ((*f)[0], 7.0);  // max(7, 9 - 2); a close above keeps long
    const auto g = s.update(bar(12, 6.5, 6.5));  // max(7, 6.5 - 2.5*1) = 7 > 6.5: short at 12
    CHECK((*g) == (std::array<double, 2>{12.0, -1.0}));
}

TEST(safezone_sum_recovers_once_an_overflowing_penetration_has_left) {
    // A penetration of 3e308 - (-3e308) overflows to infinity; a plain running
    // sum would then be NaN for good once it leaves.
    ElderSafeZone s = ElderSafeZone::create(2, 1.0).value();
    s.update(bar(1.7e308, 1.7e308, 1.7e308));
    s.update(bar(1.7e308, -1.7e308, -1.7e308));  // down penetration inf
    const auto a = s.update(bar(1.0, -1.0, 0.0));
    CHECK(a.has_value());
    s.update(bar(1.0, -2.0, 0.0));  // the infinite entry leaves here
    const auto b = s.update(bar(1.0, -2.5, 0.0));
    // Window of down penetrations: 1.0, 0.5 -> Ad = 0.75.
    CHECK(std::isfinite(s.down.sum));
    CHECK_EQ(s.down.sum, 1.5);
    CHECK_EQ(s.down.nonzero, 2u);
    CHECK(b.has_value());
}
