#include "core/indicators/profiles/naked_poc.hpp"

#include <cstdint>
#include <new>
#include <optional>

#include "check.hpp"

using namespace brenzo::core;

namespace {

Candle bar(double high, double low, double close, double volume = 100.0) { return {close, high, low, close, volume, 0}; }

}  // namespace

TEST(naked_poc_records_a_session_poc_and_deletes_it_on_a_touch) {
    auto p = NakedPoc::create(2, 2).value();
    CHECK(!p.update(bar(10, 8, 9)));
    // Bins 8..10 and 10..12: the first candle adds 50 to each, the second
    // 100 to the upper one, so the POC is 8 + 2 × 1.5.
    CHECK(p.update(bar(12, 10, 11)) == 11.0);
    auto q = NakedPoc::create(2, 2).value();
    q.update(bar(10, 8, 9));
    q.update(bar(12, 10, 11));
    CHECK(q.update(bar(10.5, 9.5, 10)) == 11.0);
    CHECK(p.update(bar(11.5, 10.5, 11.2)) == 11.2);
    CHECK_EQ(p.open_levels(), 0u);
}

TEST(naked_poc_keeps_the_older_level_on_equal_distances) {
    auto p = NakedPoc::create(2, 4).value();
    CHECK(!p.update(bar(10, 10, 10)));
    CHECK(p.update(bar(10, 10, 10)) == 10.0);  // a session at one price records it
    CHECK(p.update(bar(14, 14, 14)) == 10.0);
    CHECK(p.update(bar(14, 14, 14)) == 14.0);
    CHECK(p.update(bar(12.5, 11.5, 12)) == 10.0);  // 2 from 10 and from 14: the older
}

TEST(naked_poc_decides_touches_within_the_rounding_of_its_centre) {
    // 110.00 .. 112.88 in three bins, the volume in the top one: its centre
    // is 112.40 in the decimals and 112.39999999999999 as computed, with its
    // bound kept beside it; a low of 112.40 touches it.
    auto p = NakedPoc::create(2, 3).value();
    p.update(bar(112.88, 110.0, 111.0, 10.0));
    CHECK(p.update(bar(112.88, 112.0, 112.5, 1000.0)) == 112.39999999999999);
    CHECK(p.bound > 0.0 && p.bound < 1e-12);
    CHECK(p.update(bar(112.5, 112.4, 112.45)) == 112.45);
    CHECK_EQ(p.open_levels(), 0u);
    // A tick away is no touch.
    auto q = NakedPoc::create(2, 3).value();
    q.update(bar(112.88, 110.0, 111.0, 10.0));
    q.update(bar(112.88, 112.0, 112.5, 1000.0));
    CHECK(q.update(bar(112.5, 112.41, 112.45)) == 112.39999999999999);
}

TEST(naked_poc_bounds_its_open_levels_dropping_the_oldest) {
    // A market that only rises leaves every level behind it open.
    auto p = NakedPoc::create(1, 2, 3).value();
    for (int i = 0; i < 10; ++i) p.update(bar(10.0 * i + 1, 10.0 * i, 10.0 * i + 0.5));
    CHECK_EQ(p.open_levels(), 3u);
    // The three newest: each bar's volume ties its two bins, so its POC is
    // the centre of the lower one.
    CHECK(p.levels == (std::vector<double>{70.25, 80.25, 90.25}));
    // The unbounded default keeps them all.
    auto q = NakedPoc::create(1, 2).value();
    for (int i = 0; i < 10; ++i) q.update(bar(10.0 * i + 1, 10.0 * i, 10.0 * i + 0.5));
    CHECK_EQ(q.open_levels(), 10u);
    CHECK_EQ(q.level_cap, MAX_PERIOD);
}

TEST(naked_poc_sizes_are_checked_then_reserved) {
    CHECK(NakedPoc::create(0, 2).error() == CoreError::period_zero());
    CHECK(NakedPoc::create(2, 0).error() == CoreError::period_zero());
    CHECK(NakedPoc::create(SIZE_MAX, 2).error() == CoreError::invalid_period(MAX_PERIOD_MESSAGE));
}
