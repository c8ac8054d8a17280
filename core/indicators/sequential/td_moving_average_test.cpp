#include "core/indicators/sequential/td_moving_average.hpp"

#include <limits>

#include "check.hpp"

using namespace brenzo::core;

namespace {
Candle hl(double high, double low) { return Candle{low, high, low, low, 0.0, 0}; }
}  // namespace

TEST(td_moving_average_keeps_the_plain_running_mean_bits) {
    TdMovingAverage s = TdMovingAverage::create(3, 7).value();
    RunningMean a(3), b(7);
    double x = 50.0;
    for (int i = 0; i < 2000; ++i) {
        x += (i % 7) * 0.37 - 1.1;
        const double h = x + 0.75, l = x - 0.5;
        const auto got = s.update(hl(h, l));
        const auto ra = a.step((h + l) * 0.5);
        const auto rb = b.step((h + l) * 0.5);
        CHECK_EQ(got.has_value(), rb.has_value());
        if (got) {
            CHECK_BITS((*got)[0], *ra);
            CHECK_BITS((*got)[1], *rb);
        }
    }
}

TEST(td_moving_average_near_the_largest_double_stays_finite_and_heals) {
    const double big = 1.5e308;  // twice of it overflows, its median does not
    TdMovingAverage s = TdMovingAverage::create(2, 3).value();
    CHECK(!s.update(hl(big, big)));
    CHECK(!s.update(hl(big, big)));
    auto v = s.update(hl(big, big));
    CHECK_BITS((*v)[0], big);
    CHECK_BITS((*v)[1], big);
    // ST1 sums to 0; the re-sum of ST2 (big + big - big) overflows on the way, its scaled one does not.
    v = s.update(hl(-big, -big));
    CHECK_BITS((*v)[0], 0.0);
    CHECK_BITS((*v)[1], big / 3.0);
    // Once the huge medians have left, the means are those of the plain values.
    for (int i = 0; i < 3; ++i) v = s.update(hl(3.0, 1.0));
    CHECK_BITS((*v)[0], 2.0);
    CHECK_BITS((*v)[1], 2.0);
    v = s.update(hl(5.0, 3.0));
    CHECK_BITS((*v)[0], 3.0);
    CHECK_BITS((*v)[1], (2.0 + 2.0 + 4.0) / 3.0);
}

TEST(td_moving_average_refusals_in_order) {
    CHECK(TdMovingAverage::create(0, 0).error().kind == ErrorKind::PeriodZero);
    CHECK(TdMovingAverage::create(7, 0).error().kind == ErrorKind::PeriodZero);
    CHECK(TdMovingAverage::create(5, 5).error().kind == ErrorKind::InvalidPeriod);
    CHECK(TdMovingAverage::create(MAX_PERIOD, MAX_PERIOD + 1).error().message == MAX_PERIOD_MESSAGE);
}
