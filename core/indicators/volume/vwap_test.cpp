#include "core/indicators/volume/vwap.hpp"

#include <optional>

#include "check.hpp"
#include "core/indicators/volume/anchored_vwap.hpp"

using namespace brenzo::core;

static Candle bar(double h, double l, double c, double v) { return Candle{c, h, l, c, v, 0}; }

TEST(vwap_weights_the_typical_price_by_volume) {
    Vwap w = Vwap::create().value();
    CHECK(!w.update(bar(10, 8, 9, 0)) && !w.is_ready());  // no volume yet
    CHECK(*w.update(bar(10, 8, 9, 1)) == 9.0);
    CHECK(*w.update(bar(12, 10, 11, 3)) == 10.5);  // (9 + 33) / 4
    CHECK(w.is_ready() && w.warmup_period() == 1);
    CHECK(typical_price(1.0, 0.5, 0.1) == 1.6 / 3.0);  // a division, not * (1/3)
    w.reset();
    CHECK(!w.is_ready() && !w.update(bar(1, 1, 1, 0)));
}

TEST(anchored_vwap_restarts_at_the_bar_after_set_anchor) {
    AnchoredVwap a = AnchoredVwap::create().value();
    a.update(bar(10, 8, 9, 1));
    a.update(bar(12, 10, 11, 3));
    a.set_anchor();
    a.set_anchor();  // several calls act as one
    CHECK(a.is_ready());  // nothing changes before the next bar
    CHECK(!a.update(bar(20, 20, 20, 0)) && !a.is_ready());
    CHECK(*a.update(bar(31, 29, 30, 2)) == 30.0);
    CHECK(*a.update(bar(13, 11, 12, 2)) == 21.0);
    a.set_anchor();
    a.reset();  // drops the pending anchor
    CHECK(!a.anchor_pending && !a.is_ready());
}

TEST(vwap_of_one_typical_price_is_that_price) {
    CHECK(typical_price(0.1, 0.1, 0.1) == 0.1);  // ((0.1 + 0.1) + 0.1) / 3 rounds above
    CHECK(typical_price(1.7e308, 1.7e308, 1.7e308) == 1.7e308);  // the sum overflows
    Vwap w = Vwap::create().value();
    CHECK(!w.update(bar(5, 5, 5, 0)));  // no weight, whatever its price
    for (double v : {1000.0, 0.1, 3.0, 1e11, 7.7}) CHECK(*w.update(bar(0.1, 0.1, 0.1, v)) == 0.1);
    CHECK(*w.update(bar(9, 9, 9, 0)) == 0.1);
    CHECK(*w.update(bar(0.2, 0.2, 0.2, 1)) != 0.1);  // another weighted price: the sums' quotient
}
