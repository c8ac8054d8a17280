#include "core/indicators/volume/chaikin_money_flow.hpp"

#include <limits>
#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

static Candle bar(double h, double l, double c, double v) { return Candle{c, h, l, c, v, 0}; }

TEST(cmf_period_one_and_window) {
    ChaikinMoneyFlow m = ChaikinMoneyFlow::create(1).value();
    CHECK(*m.update(bar(12, 10, 12, 5)) == 1.0);
    CHECK(*m.update(bar(12, 10, 10, 5)) == -1.0);
    CHECK(*m.update(bar(12, 10, 11, 5)) == 0.0);
    CHECK(*m.update(bar(10, 10, 10, 5)) == 0.0);  // zero range: flow 0, volume counts
    ChaikinMoneyFlow w = ChaikinMoneyFlow::create(3).value();
    CHECK(!w.update(bar(12, 10, 12, 1)) && !w.update(bar(12, 10, 10, 2)));
    CHECK(*w.update(bar(12, 10, 11.5, 4)) == (1.0 - 2.0 + 0.5 * 4) / 7.0);
    CHECK(w.is_ready() && w.warmup_period() == 3);
}

TEST(cmf_zero_volume_window_answers_zero) {
    // A fresh window of zero volumes: 0.0, ready.
    ChaikinMoneyFlow m = ChaikinMoneyFlow::create(2).value();
    m.update(bar(2, 1, 2, 0));
    CHECK(*m.update(bar(2, 1, 1, 0)) == 0.0 && m.is_ready());
    // Volumes 0.1 and 0.2 leave remainders in both plain sums; the window of
    // zero volumes that follows still answers exactly 0.0.
    CHECK(((0.1 + 0.2) - 0.1) - 0.2 != 0.0);
    ChaikinMoneyFlow c = ChaikinMoneyFlow::create(2).value();
    c.update(bar(3, 1, 3, 0.1));
    c.update(bar(3, 1, 3, 0.2));
    c.update(bar(3, 1, 2, 0.0));
    CHECK_BITS(*c.update(bar(3, 1, 2, 0.0)), 0.0);
    // A window with volume divides by its positive sum even when rounding
    // has lost that volume from the running sum.
    ChaikinMoneyFlow d = ChaikinMoneyFlow::create(2).value();
    d.update(bar(3, 1, 3, 1e20));
    d.update(bar(3, 1, 3, 1.0));
    CHECK(*d.update(bar(3, 1, 2, 0.0)) == 1.0);
}

TEST(cmf_heals_after_an_overflowing_volume_leaves) {
    const double big = std::numeric_limits<double>::max();
    ChaikinMoneyFlow m = ChaikinMoneyFlow::create(2).value();
    m.update(bar(3, 1, 3, big));
    m.update(bar(3, 1, 3, big));  // volume sum +inf
    m.update(bar(3, 1, 3, 1.0));
    CHECK(*m.update(bar(3, 1, 1, 1.0)) == 0.0);  // (1 - 1) / 2 once both big bars left
}

TEST(cmf_bar_with_overflowing_range_is_placed_in_its_range) {
    const double big = std::numeric_limits<double>::max();
    ChaikinMoneyFlow m = ChaikinMoneyFlow::create(2).value();
    CHECK(!m.update(bar(big, -big, big, 1.0)));  // flow +1, not NaN
    CHECK(*m.update(bar(3, 1, 2, 1.0)) == 0.5);
    CHECK(*m.update(bar(3, 1, 3, 2.0)) == 2.0 / 3.0);
}
