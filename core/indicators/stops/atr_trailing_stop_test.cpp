#include "core/indicators/stops/atr_trailing_stop.hpp"

#include "check.hpp"
#include "core/indicators/stops/atr_ratchet.hpp"
#include "core/indicators/stops/volty_stop.hpp"
#include "core/indicators/stops/yoyo_exit.hpp"

using namespace brenzo::core;

namespace {
Candle bar(double h, double l, double c) { return Candle{c, h, l, c, 0.0, 0}; }
}  // namespace

TEST(atr_trailing_stop_follows_the_close_and_flips_on_a_crossing) {
    AtrTrailingStop s = AtrTrailingStop::create(1, 2.0).value();
    // Period 1: the average is each bar's true range.
    CHECK_EQ(*s.update(bar(11, 9, 10)), 6.0);     // 10 - 2*2
    CHECK_EQ(*s.update(bar(12, 11, 12)), 8.0);    // tr 2: max(6, 12 - 4)
    CHECK_EQ(*s.update(bar(12, 11.5, 11.5)), 10.5);  // tr 0.5: max(8, 11.5 - 1)
    CHECK_EQ(*s.update(bar(11, 9, 9)), 14.0);     // below the stop: tr 2.5, 9 + 5
    CHECK_EQ(*s.update(bar(10, 9, 10)), 12.0);    // tr 1: min(14, 10 + 2)
    // A close exactly on the stop goes above it: tr 2 (|12 - 10|), 12 + 4.
    CHECK_EQ(*s.update(bar(12, 11, 12)), 16.0);
    CHECK(s.is_ready());
    s.reset();
    CHECK(!s.is_ready());
    CHECK_EQ(*s.update(bar(11, 9, 10)), 6.0);
}

TEST(atr_trailing_stop_warms_up_for_the_period) {
    AtrTrailingStop s = AtrTrailingStop::create(3, 1.0).value();
    CHECK(!s.update(bar(11, 9, 10)));
    CHECK(!s.update(bar(11, 9, 10)));
    CHECK(!s.is_ready());
    // Ranges 2, 2, 2: average 2, the first stop 10 - 2.
    CHECK_EQ(*s.update(bar(11, 9, 10)), 8.0);
}

TEST(volty_stop_reverses_on_the_extreme_close) {
    VoltyStop s = VoltyStop::create(1, 1.0).value();
    CHECK_EQ(*s.update(bar(10, 9, 10)), 9.0);     // tr 1
    CHECK_EQ(*s.update(bar(12, 11, 12)), 10.0);   // tr 2, anchor 12
    // anchor 12, loss 1 (tr |11 - 12| = 1): a close exactly at 11 keeps long.
    CHECK_EQ(*s.update(bar(11.5, 11, 11)), 11.0);
    // tr 1.5 (|9.5 - 11|): 12 - 1.5 > 9.5 reverses short at 9.5 + 1.5.
    CHECK_EQ(*s.update(bar(10, 9.5, 9.5)), 11.0);
    CHECK(!s.side);
    CHECK_EQ(*s.anchor, 9.5);
}

TEST(yoyo_exit_exits_freezes_and_re_enters) {
    YoyoExit s = YoyoExit::create(1, 1.0).value();
    CHECK(s.in_trade());
    CHECK_EQ(*s.update(bar(10, 9, 10)), 9.0);
    CHECK_EQ(*s.update(bar(9.5, 9, 9)), 9.0);   // on the stop: stays in, max(9, 9 - 1)
    CHECK(s.in_trade());
    CHECK_EQ(*s.update(bar(9, 8.5, 8.5)), 9.0);  // below: out, the stop frozen
    CHECK(!s.in_trade());
    // tr 0.5 + ... re-entry needs a close above 9 + loss.
    CHECK_EQ(*s.update(bar(9.5, 8.5, 9.5)), 9.0);  // tr 1: 9.5 is not > 10
    CHECK(!s.in_trade());
    CHECK_EQ(*s.update(bar(11, 10.5, 11)), 9.5);   // tr 1.5: 11 > 10.5, stop 11 - 1.5
    CHECK(s.in_trade());
    s.reset();
    CHECK(s.in_trade());
    CHECK(!s.is_ready());
}

TEST(atr_ratchet_moves_before_it_tests) {
    AtrRatchet s = AtrRatchet::create(1, 2.0, 0.5).value();
    // Constant close 10 and range 1: the stop rises by 0.5 a bar from 8.
    auto a = s.update(bar(10, 9, 10));
    CHECK((*a)[0] == 8.0 && (*a)[1] == 1.0);
    for (double want : {8.5, 9.0, 9.5, 10.0}) {
        a = s.update(bar(10, 9, 10));
        CHECK((*a)[0] == want && (*a)[1] == 1.0);  // 10.0: on the close, still long
    }
    a = s.update(bar(10, 9, 10));  // 10.5 > 10: short at 10 + 2
    CHECK((*a)[0] == 12.0 && (*a)[1] == -1.0);
    a = s.update(bar(10, 9, 10));
    CHECK((*a)[0] == 11.5 && (*a)[1] == -1.0);
}
