#include "core/indicators/volume/twiggs_money_flow.hpp"

#include <optional>

#include "check.hpp"

using namespace brenzo::core;

static Candle bar(double h, double l, double c, double v) { return Candle{c, h, l, c, v, 0}; }

TEST(twiggs_money_flow_true_range_and_smoothing) {
    TwiggsMoneyFlow t = TwiggsMoneyFlow::create(1).value();
    CHECK(!t.update(bar(12, 12, 12, 1)));
    // True high 12 (previous close), true low 10: ((22 - 12) - 10) / 2 = 0.
    CHECK(*t.update(bar(11, 10, 11, 1)) == 0.0);
    CHECK(*t.update(bar(11, 10, 11, 0)) == 0.0);  // zero smoothed volume
    TwiggsMoneyFlow u = TwiggsMoneyFlow::create(2).value();
    u.update(bar(10, 10, 10, 1));
    CHECK(!u.update(bar(12, 10, 12, 2)));  // bar flow 2 * 2 / 2 = 2
    // True low 9: bar flow ((20 - 12) - 9) * 4 / 3; the seed means' ratio.
    const double f0 = (-4.0 / 3.0 + 2.0) / 2.0;
    CHECK(*u.update(bar(12, 9, 10, 4)) == f0 / 3.0);
    CHECK(u.is_ready() && u.warmup_period() == 3);
    // Incremental Wilder: flow (2 - f0) / 2 + f0; volume (2 - 3) / 2 + 3.
    CHECK(*u.update(bar(12, 10, 12, 2)) == ((2.0 - f0) / 2.0 + f0) / 2.5);
    u.reset();
    CHECK(!u.is_ready() && u.period() == 2 && !u.update(bar(1, 1, 1, 1)));
}
