#include "core/indicators/sequential/td_count.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "check.hpp"
#include "core/indicators/sequential/td_combo.hpp"
#include "core/indicators/sequential/td_countdown.hpp"
#include "core/indicators/sequential/td_sequential.hpp"
#include "core/indicators/sequential/td_setup.hpp"

using namespace brenzo::core;

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t HUGE_WORD = std::numeric_limits<std::size_t>::max();

Candle bar(double close, double high, double low) { return Candle{close, high, low, close, 0.0, 0}; }
// A bar of half a point on either side of its close.
Candle tight(double close) { return bar(close, close + 0.5, close - 0.5); }

using Triple = std::optional<std::array<double, 3>>;
void check_triple(const Triple& got, double setup, double countdown, double direction) {
    CHECK(got.has_value());
    if (!got) return;
    CHECK_BITS((*got)[0], setup);
    CHECK_BITS((*got)[1], countdown);
    CHECK_BITS((*got)[2], direction);
}

// Closes 100 - i for bars i = 1 .. n, each a tight bar.
std::vector<Candle> falling(int n) {
    std::vector<Candle> v;
    for (int i = 1; i <= n; ++i) v.push_back(tight(100.0 - i));
    return v;
}
}  // namespace

TEST(td_setup_completes_nine_and_holds) {
    TdSetup s = TdSetup::create(4, 9).value();
    const std::vector<Candle> bars = falling(16);
    for (int i = 0; i < 16; ++i) {
        const std::optional<double> v = s.update(bars[i]);
        if (i < 4) {
            CHECK(!v);
            CHECK(!s.is_ready());
        } else {
            // Bars 5 to 13 count 1 to 9; the count then stays at the target.
            CHECK_BITS(*v, static_cast<double>(i - 3 < 9 ? i - 3 : 9));
        }
    }
    CHECK_EQ(s.warmup_period(), std::size_t{5});
}

TEST(td_setup_cancelled_by_the_other_side_and_by_an_equal_close) {
    TdSetup s = TdSetup::create(4, 9).value();
    for (double c : {100.0, 99.0, 98.0, 97.0, 96.0, 95.0, 94.0}) s.update(tight(c));  // buy count 3
    CHECK_BITS(*s.value(), 3.0);
    CHECK_BITS(*s.update(tight(99.0)), -1.0);  // above 97, the close 4 bars back: the sell side at 1
    CHECK_BITS(*s.update(tight(95.0)), 1.0);   // below 96: the buy side restarts at 1
    CHECK_BITS(*s.update(tight(95.0)), 0.0);   // equal to the close 4 bars back: +0.0, both counts end
    CHECK_BITS(*s.update(tight(93.0)), 1.0);   // below 94: a new buy setup at 1
}

TEST(td_sequential_completes_thirteen_after_a_held_back_final_bar) {
    TdSequential s = TdSequential::create(4, 9, 2, 13).value();
    const std::vector<Candle> bars = falling(24);
    for (int i = 0; i < 4; ++i) CHECK(!s.update(bars[i]));
    for (int i = 4; i < 12; ++i) s.update(bars[i]);
    // Bar 13 completes the buy setup and is countdown bar 1 (87 <= low of bar 11, 88.5).
    check_triple(s.update(bars[12]), 9.0, 1.0, 1.0);
    for (int i = 13; i < 23; ++i) s.update(bars[i]);
    // Bar 24 is countdown bar 12; bar 20 (count 8 = 13 - 5) stored its close 80.
    check_triple(s.update(bars[23]), 9.0, 12.0, 1.0);
    CHECK_BITS(s.engine.rule.reference_close, 80.0);
    // Two bars far above: no countdown bar, a sell setup starts.
    check_triple(s.update(bar(90.0, 91.0, 89.0)), -1.0, 12.0, 1.0);
    check_triple(s.update(bar(90.0, 91.0, 89.0)), -2.0, 12.0, 1.0);
    // Close 85 <= low two bars back (89), but low 84 above the reference close: held at 12.
    check_triple(s.update(bar(85.0, 86.0, 84.0)), -3.0, 12.0, 1.0);
    // Close 79 <= 89 and low 78 <= 80: the final count.
    check_triple(s.update(bar(79.0, 80.0, 78.0)), -4.0, 13.0, 1.0);
    // Completed: 13 holds whatever follows, until a sell setup completes.
    check_triple(s.update(tight(70.0)), 1.0, 13.0, 1.0);
    check_triple(s.update(tight(95.0)), -1.0, 13.0, 1.0);
}

TEST(td_sequential_recycle_same_side_keeps_the_countdown) {
    TdSequential s = TdSequential::create(4, 9, 2, 13).value();
    for (const Candle& c : falling(13)) s.update(c);  // setup 9, countdown 1
    // Bar 14 closes at 90, equal to the close 4 bars back: setup 0, no countdown bar.
    check_triple(s.update(tight(90.0)), 0.0, 1.0, 1.0);
    // A second buy setup (85, 84, ..., 77) completes on bar 23; every bar is a countdown bar.
    Triple last;
    for (int j = 0; j <= 8; ++j) last = s.update(tight(85.0 - j));
    check_triple(last, 9.0, 10.0, 1.0);
}

TEST(td_sequential_recycle_other_side_restarts_the_countdown) {
    TdSequential s = TdSequential::create(4, 9, 2, 13).value();
    for (const Candle& c : falling(15)) s.update(c);  // buy countdown 3
    Triple last;
    // Closes 89, 93, ..., 117 each above the close 4 bars back: sell count 1 to 8.
    for (int j = 1; j <= 8; ++j) last = s.update(tight(85.0 + 4.0 * j));
    check_triple(last, -8.0, 3.0, 1.0);
    // The ninth completes the sell setup: the countdown starts over and this
    // bar (121 >= high two bars back, 113.5) is sell countdown bar 1.
    check_triple(s.update(tight(121.0)), -9.0, -1.0, -1.0);
    CHECK(std::isnan(s.engine.rule.reference_close));
}

TEST(td_sequential_all_ones_and_negative_zero) {
    TdSequential up = TdSequential::create(1, 1, 1, 1).value();
    CHECK(!up.update(bar(10.0, 12.0, 8.0)));
    check_triple(up.update(bar(7.0, 9.0, 6.0)), 1.0, 1.0, 1.0);  // close below 10 and at or below low 8
    TdSequential down = TdSequential::create(1, 1, 1, 1).value();
    down.update(bar(10.0, 12.0, 8.0));
    // Above the close 10 but below the high 12: a sell phase with no countdown bar answers -0.0.
    check_triple(down.update(bar(11.0, 11.5, 10.5)), -1.0, -0.0, -1.0);
    TdCountdown cd = TdCountdown::create(1, 1, 1, 1).value();
    cd.update(bar(10.0, 12.0, 8.0));
    CHECK_BITS(*cd.update(bar(11.0, 11.5, 10.5)), -0.0);
}

TEST(td_sequential_small_countdown_target_never_holds_back) {
    // A target of 5 has no count 0 to store a reference close at.
    TdSequential s = TdSequential::create(4, 9, 2, 5).value();
    const std::vector<Candle> bars = falling(17);
    Triple last;
    for (const Candle& c : bars) last = s.update(c);
    check_triple(last, 9.0, 5.0, 1.0);  // bars 13 to 17 count 1 to 5
    CHECK(std::isnan(s.engine.rule.reference_close));
    TdSequential t = TdSequential::create(4, 9, 2, 3).value();
    for (const Candle& c : bars) last = t.update(c);
    check_triple(last, 9.0, 3.0, 1.0);
}

TEST(td_countdown_equals_the_sequential_column) {
    TdSequential s = TdSequential::create(4, 9, 2, 13).value();
    TdCountdown c = TdCountdown::create(4, 9, 2, 13).value();
    double x = 100.0;
    unsigned r = 1;
    for (int i = 0; i < 3000; ++i) {
        r = r * 1103515245u + 12345u;
        x += static_cast<double>(static_cast<int>((r >> 16) % 7) - 3);
        const Candle k = bar(x, x + 1.0 + ((r >> 8) % 3), x - 1.0 - ((r >> 4) % 3));
        const Triple a = s.update(k);
        const std::optional<double> b = c.update(k);
        CHECK_EQ(a.has_value(), b.has_value());
        if (a && b) CHECK_BITS((*a)[1], *b);
    }
}

TEST(td_combo_needs_a_lower_close_and_a_lower_low) {
    // Bar 13 completes the setup and is combo bar 1 (lower close, close below
    // the low two bars back, lower low).
    TdCombo t = TdCombo::create(4, 9, 2, 13).value();
    std::optional<double> v;
    for (const Candle& c : falling(13)) v = t.update(c);
    CHECK_BITS(*v, 1.0);
    // Close equal to the previous close (87), below the low two bars back: not counted.
    CHECK_BITS(*t.update(bar(87.0, 87.2, 86.0)), 1.0);
    // Lower close, close below the low two back, but a low above the previous low: not counted.
    CHECK_BITS(*t.update(bar(86.5, 87.0, 86.2)), 1.0);
    // Lower close with a lower low: counted.
    CHECK_BITS(*t.update(bar(85.0, 86.0, 84.0)), 2.0);
}

TEST(td_parameters_whose_sizes_would_wrap_are_refused) {
    CHECK(SetupMachine::create(0, 9).error().kind == ErrorKind::PeriodZero);
    CHECK(SetupMachine::create(4, 0).error().kind == ErrorKind::PeriodZero);
    const auto s = TdSetup::create(HUGE_WORD, 9);
    CHECK(!s.ok() && s.error().kind == ErrorKind::InvalidPeriod);
    const auto e = TdSequential::create(2, 9, HUGE_WORD, 13);
    CHECK(!e.ok() && e.error().kind == ErrorKind::InvalidPeriod);
    CHECK(TdCombo::create(0, 9, HUGE_WORD, 13).error().kind == ErrorKind::PeriodZero);  // zero first
    // A window that fits a machine word but not the window limit.
    CHECK(TdSetup::create(HUGE_WORD / 2, 9).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    // Any target is accepted and saturates without wrapping.
    TdSetup big = TdSetup::create(1, HUGE_WORD).value();
    big.update(tight(10.0));
    CHECK_BITS(*big.update(tight(9.0)), 1.0);
}
