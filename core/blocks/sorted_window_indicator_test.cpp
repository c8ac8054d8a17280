// RollingQuantile, RollingIqr and MedianAbsoluteDeviation.
#include "core/blocks/sorted_window_indicator.hpp"

#include "core/indicators/statistics/median_absolute_deviation.hpp"
#include "core/indicators/statistics/rolling_iqr.hpp"
#include "core/indicators/statistics/rolling_quantile.hpp"
#include "statistics_test.hpp"

using namespace brenzo::core;
using namespace brenzo::testing;

TEST(sorted_window_classes_reference_values) {
    // The window 1, 2, 3, 4 in any arrival order.
    struct Case {
        double q, want;
    };
    // The expected values lie at place q * (n - 1) of the sorted window, linearly between
    // neighbours: q = 0.25 gives place 0.75, so 1 + 0.75 * (2 - 1) = 1.75.
    for (const Case c : {Case{0.0, 1.0}, Case{0.25, 1.75}, Case{0.5, 2.5}, Case{1.0, 4.0}}) {
        RollingQuantile r = RollingQuantile::create(4, c.q).value();
        CHECK_ANSWERS(feed(r, {3, 1, 4, 2}), none, none, none, c.want);
    }
    RollingIqr iqr = RollingIqr::create(4).value();
    // The quartiles are 1.75 and 3.25, hence 1.5.
    CHECK_ANSWERS(feed(iqr, {4, 2, 1, 3}), none, none, none, 1.5);
    MedianAbsoluteDeviation mad = MedianAbsoluteDeviation::create(4).value();
    // The median is 2.5 and the distances from it are 1.5, 0.5, 0.5, 1.5, whose median is 1.0.
    CHECK_ANSWERS(feed(mad, {2, 4, 3, 1}), none, none, none, 1.0);
    MedianAbsoluteDeviation odd = MedianAbsoluteDeviation::create(7).value();
    // Sorted 1, 1, 2, 2, 4, 6, 9 with median 2; the sorted distances 0, 0, 1, 1, 2, 4, 7 have 1 in
    // the middle.
    CHECK_BITS(*feed(odd, {9, 1, 2, 6, 1, 4, 2}).back(), 1.0);
    // A repeated value leaving takes one copy only: 5, 7, 9 remain.
    RollingQuantile low = RollingQuantile::create(3, 0.0).value();
    // Were both copies of 5 dropped with the oldest, the last answer would be 7.
    CHECK_ANSWERS(feed(low, {5, 5, 7, 9}), none, none, 5.0, 5.0);
}

TEST(sorted_window_classes_degenerate_windows) {
    RollingQuantile one = RollingQuantile::create(1, 0.3).value();
    RollingIqr iqr = RollingIqr::create(1).value();
    MedianAbsoluteDeviation mad = MedianAbsoluteDeviation::create(1).value();
    CHECK_ANSWERS(feed(one, {7.5, -2}), 7.5, -2.0);
    CHECK_ANSWERS(feed(iqr, {7.5, -2}), 0.0, 0.0);
    CHECK_ANSWERS(feed(mad, {7.5, -2}), 0.0, 0.0);
    // q = 0 answers the smallest value with its sign; huge spreads stay finite.
    RollingQuantile zero = RollingQuantile::create(2, 0.0).value();
    // The total order ranks -0.0 below +0.0, so it is the smallest although it arrives second.
    CHECK_ANSWERS(feed(zero, {0.0, -0.0}), none, -0.0);
    RollingQuantile mid = RollingQuantile::create(2, 0.5).value();
    // The plain difference of the two ends, 2e308, overflows to infinity, so the answer must be
    // reached without it.
    CHECK_ANSWERS(feed(mid, {-1e308, 1e308}), none, 0.0);
    RollingIqr wide = RollingIqr::create(2).value();
    CHECK_ANSWERS(feed(wide, {-1e308, 1e308}), none, 1e308);
}

TEST(sorted_window_classes_skip_reset_and_rules) {
    MedianAbsoluteDeviation m = MedianAbsoluteDeviation::create(3).value();
    // NaN and Inf take no place in the window: 4 is the third accepted value and fills it with 1,
    // 2, 4. Then 8 evicts 1, and 2, 4, 8 has distances 2, 0, 4.
    CHECK_ANSWERS(feed(m, {1, NaN, 2, Inf, 4, 8}), none, none, none, none, 1.0, 2.0);
    m.reset();
    CHECK(!m.is_ready() && m.warmup_period() == 3);
    CHECK_ANSWERS(feed(m, {1, 2, 4}), none, none, 1.0);
    const CoreError bad_q = CoreError::invalid_parameter("rolling quantile must be a finite value in [0.0, 1.0]");
    for (double q : {1.5, -0.1, NaN, Inf}) CHECK(RollingQuantile::create(20, q).error() == bad_q);
    // Both arguments are invalid here; the period's error is the one reported.
    CHECK(RollingQuantile::create(0, 2.0).error() == CoreError::period_zero());
    CHECK(RollingQuantile::create(MAX_PERIOD + 1, 0.5).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
    CHECK(RollingQuantile::create(MAX_PERIOD, -0.0).ok() && RollingQuantile::create(1, 1.0).ok());
    CHECK(RollingIqr::create(0).error() == CoreError::period_zero());
    CHECK(MedianAbsoluteDeviation::create(MAX_PERIOD + 1).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
}
