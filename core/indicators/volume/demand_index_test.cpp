#include "core/indicators/volume/demand_index.hpp"

#include <cmath>
#include <optional>

#include "check.hpp"

using namespace brenzo::core;

static Candle bar(double h, double l, double c, double v) { return Candle{c, h, l, c, v, 0}; }

TEST(demand_index_period_one_pressures) {
    DemandIndex d = DemandIndex::create(1).value();
    CHECK(!d.update(bar(10, 9, 9.5, 100)));
    // wp 9.5 -> 10.5, p = 1 / 9.5; range 11 - 9 = 2; k = 31.5 / 2.
    const std::optional<double> v = d.update(bar(11, 10, 10.5, 100));
    const double p = (10.5 - 9.5) / 9.5;
    const double damped = 1.0 / std::exp(p * ((10.5 * 3.0) / 2.0));
    CHECK(v && *v == (1.0 - damped / 1.0) * 100.0);
    // The mirror move answers the negative value.
    DemandIndex m = DemandIndex::create(1).value();
    m.update(bar(11, 10, 10.5, 100));
    const std::optional<double> w = m.update(bar(10, 9, 9.5, 100));
    const double q = std::fabs((9.5 - 10.5) / 9.5) * ((9.5 * 3.0) / 2.0);
    CHECK(w && *w == (1.0 - (1.0 / std::exp(q)) / 1.0) * -100.0);
}

TEST(demand_index_flat_stretch_repeats_the_last_value) {
    DemandIndex d = DemandIndex::create(3).value();
    for (int i = 0; i < 3; ++i) CHECK(!d.update(bar(5, 5, 5, 1)));
    CHECK(*d.update(bar(5, 5, 5, 1)) == 0.0 && d.is_ready() && d.warmup_period() == 4);
    // Two-bar ranges 3.0, 0.7, 0.0, 0.0: subtracting 3.0 and 0.7 as they
    // leave keeps a remainder in the plain range sum; the window of zero
    // ranges must still read as a zero average range and repeat the last value.
    CHECK(((0.7 + 3.0) - 3.0) - 0.7 != 0.0);
    DemandIndex e = DemandIndex::create(2).value();
    e.update(bar(4, 1, 2, 1));
    e.update(bar(1, 1, 1, 1));
    e.update(bar(1.7, 1.7, 1.7, 1));
    const double last = *e.update(bar(1.7, 1.7, 1.7, 1));
    CHECK(*e.update(bar(1.7, 1.7, 1.7, 1)) == last);
    CHECK(*e.update(bar(1.7, 1.7, 1.7, 1)) == last);
}

TEST(demand_index_caps_the_exponent) {
    DemandIndex d = DemandIndex::create(1).value();
    d.update(bar(1, 1, 1, 10));
    const std::optional<double> v = d.update(bar(1000, 1, 1000, 10));
    CHECK(v && *v == (1.0 - (1.0 / std::exp(88.0)) / 1.0) * 100.0);
    CHECK(d.period() == 1 && DemandIndex::create(0).error() == CoreError::period_zero());
}
