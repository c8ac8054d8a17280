/*
 * Checks the argument rule of the ATR-driven stops, then the ratchet and flip of a held side. The
 * side test takes one object from long to short and back, so each step depends on the stop the
 * step before left.
 */
#include "core/indicators/stops/trailing_stop.hpp"

#include <cmath>
#include <limits>

#include "check.hpp"

using namespace brenzo::core;

TEST(atr_stop_check_reports_factors_before_the_window) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {0.0, -0.0, -1.0, nan, inf, -inf}) {
        // The zero window is bad as well, so the error kind shows which check ran first.
        Status e = check_atr_stop({bad}, 0);
        CHECK(e && e->kind == ErrorKind::NonPositiveMultiplier);
        e = check_atr_stop({2.0, bad}, MAX_PERIOD + 1);
        CHECK(e && e->kind == ErrorKind::NonPositiveMultiplier);
    }
    Status e = check_atr_stop({1.0}, 0);
    CHECK(e && e->kind == ErrorKind::PeriodZero);
    e = check_atr_stop({1.0}, MAX_PERIOD + 1);
    CHECK(e && e->kind == ErrorKind::InvalidPeriod);
    // The smallest positive double and the longest period still pass.
    CHECK(!check_atr_stop({5e-324, 1.0}, MAX_PERIOD));
}

TEST(held_side_ratchets_and_flips_only_on_a_strict_crossing) {
    // `tie` stays 0.0 here, so the smallest gap beyond the stop flips.
    HeldSide s;
    CHECK(!s.started());
    s.start(1.0, 10.0);
    // A lower candidate keeps the stop; a NaN candidate too.
    CHECK(!s.trail_long(9.0, 12.0, 99.0));
    CHECK_EQ(s.stop, 10.0);
    CHECK(!s.trail_long(std::nan(""), 12.0, 99.0));
    CHECK_EQ(s.stop, 10.0);
    // A close on the stop keeps the side.
    CHECK(!s.trail_long(11.0, 11.0, 99.0));
    CHECK_EQ(s.stop, 11.0);
    // The ratchet runs before the compare: 11.25 is above the old stop 11.0 but 0.25 below the
    // raised 11.5, so it flips.
    CHECK(s.trail_long(11.5, 11.25, 13.0));
    CHECK_EQ(s.direction, -1.0);
    CHECK_EQ(s.stop, 13.0);  // placed afresh, not ratcheted against 11.5
    CHECK(!s.trail_short(14.0, 13.0, 0.0));
    CHECK_EQ(s.stop, 13.0);
    CHECK(s.trail_short(12.5, 12.75, 8.0));
    CHECK_EQ(s.direction, 1.0);
    CHECK_EQ(s.stop, 8.0);
}
