#include "core/indicators/stops/hilo_activator.hpp"

#include "check.hpp"

using namespace brenzo::core;

namespace {
Candle bar(double h, double l, double c) { return Candle{c, h, l, c, 0.0, 0}; }
}  // namespace

TEST(hilo_answers_the_previous_averages_by_side) {
    HiLoActivator s = HiLoActivator::create(1).value();
    CHECK(!s.update(bar(10, 8, 9)));
    CHECK(!s.is_ready());
    CHECK_EQ(*s.update(bar(11, 9, 10)), 8.0);  // between 8 and 10: long, previous low
    CHECK_EQ(*s.update(bar(10, 7, 8.5)), 11.0);  // below 9: short, previous high
    CHECK_EQ(*s.update(bar(10, 7, 10)), 10.0);  // on the previous high: stays short
    CHECK_EQ(*s.update(bar(12, 9, 10.5)), 7.0);  // above 10: long
    CHECK_EQ(*s.update(bar(12, 9, 9)), 9.0);    // on the previous low: stays long
}

TEST(hilo_first_line_uses_the_first_full_window) {
    HiLoActivator s = HiLoActivator::create(3).value();
    CHECK(!s.update(bar(10, 8, 9)));
    CHECK(!s.update(bar(12, 9, 10)));
    CHECK(!s.update(bar(11, 7, 9)));  // averages 11 and 8
    CHECK(!s.is_ready());
    CHECK_EQ(*s.update(bar(11, 9, 10)), 8.0);
    CHECK(s.is_ready());
    CHECK_EQ(s.warmup_period(), 4u);
}
