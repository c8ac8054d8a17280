/*
 * Checks the calendar arithmetic against hand-worked values, a table at the limits of timestamp
 * and offset, and long walks over consecutive days. A walk compares each date with the successor
 * of the one before it, and ties both ends to day numbers through an inverse that counts whole
 * years instead of eras. The successor and the inverse rely on days_in_month and is_leap_year, so
 * those two are also tested against literal values.
 */
#include "core/indicators/sessions/local_calendar.hpp"

#include <cstdint>
#include <limits>

#include "check.hpp"

using namespace brenzo::core;

namespace {

constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();

bool is(const CivilDate& d, std::int64_t y, std::uint32_t m, std::uint32_t day) {
    return d.year == y && d.month == m && d.day == day;
}

// An independent inverse: days before 1 January of `year` counted from
// 0000-01-01 (year 0 is a leap year), then the months before `month`.
std::int64_t days_before_year(std::int64_t y) {
    // Each quotient counts the multiples of its divisor from year 0 up to but excluding y: for y =
    // 1 all three are 1, giving 365 + 1 - 1 + 1 = 366. Flooring keeps this right for negative
    // years: y = -1 gives -365.
    return 365 * y + floor_div(y + 3, 4) - floor_div(y + 99, 100) + floor_div(y + 399, 400);
}
std::int64_t days_from_civil(const CivilDate& d) {
    static constexpr std::int64_t before_month[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    std::int64_t days = days_before_year(d.year) + before_month[d.month - 1] + (d.day - 1);
    // The table is that of a common year, so the leap day is added only from March on.
    if (d.month > 2 && is_leap_year(d.year)) ++days;
    return days - days_before_year(1970);
}

// The date after `d`.
CivilDate next_day(const CivilDate& d) {
    if (d.day < days_in_month(d.year, d.month)) return {d.year, d.month, d.day + 1};
    if (d.month < 12) return {d.year, d.month + 1, 1};
    return {d.year + 1, 1, 1};
}

// Walks `count` days from `first`, checking each date against its
// predecessor, the inverse and the weekday cycle.
void walk(std::int64_t first, std::int64_t count) {
    CivilDate prev = civil_from_days(first);
    CHECK(days_from_civil(prev) == first);
    for (std::int64_t d = first + 1; d < first + count; ++d) {
        const CivilDate cur = civil_from_days(d);
        // The walk ends at the first wrong date, so one fault is not reported again for the days
        // after it.
        if (!(cur == next_day(prev))) {
            CHECK(cur == next_day(prev));
            return;
        }
        CHECK(weekday_from_days(d) == (weekday_from_days(d - 1) + 1) % 7);
        prev = cur;
    }
    CHECK(days_from_civil(prev) == first + count - 1);
}

}  // namespace

TEST(calendar_floor_division_of_timestamps) {
    CHECK(local_seconds(999, 0) == 0);
    CHECK(local_seconds(-1, 0) == -1);
    CHECK(local_seconds(-1000, 0) == -1);
    CHECK(local_seconds(-1001, 0) == -2);
    CHECK(local_day(-1) == -1 && seconds_of_day(-1) == 86399);
    CHECK(local_day(86399) == 0 && local_day(86400) == 1 && seconds_of_day(86400) == 0);
    CHECK(local_seconds(0, 1500) == 90000);
    CHECK(local_seconds(0, -60) == -3600);
}

TEST(calendar_hand_worked_dates) {
    CHECK(is(civil_from_days(0), 1970, 1, 1) && weekday_from_days(0) == 3);
    CHECK(is(civil_from_days(-1), 1969, 12, 31) && weekday_from_days(-1) == 2);
    CHECK(is(civil_from_days(11016), 2000, 2, 29) && is(civil_from_days(11017), 2000, 3, 1));
    CHECK(weekday_from_days(11016) == 1);
    CHECK(is(civil_from_days(59), 1970, 3, 1));
    CHECK(is(civil_from_days(47541), 2100, 3, 1));
    // Day -719469 shifts to z = -1: era -1, day 146,096 of it, year 399 and day 365 from 1 March,
    // which is 29 February of year 399 - 400 + 1 = 0.
    CHECK(is(civil_from_days(-719468), 0, 3, 1) && is(civil_from_days(-719469), 0, 2, 29));
    // 2024-01-02 03:00 UTC is 22:00 on Monday 2024-01-01 at UTC-5.
    const std::int64_t t = 1'704'164'400'000;
    CHECK(is(local_date(t, 0), 2024, 1, 2) && local_hour(t, 0) == 3 && local_weekday(t, 0) == 1);
    CHECK(is(local_date(t, -300), 2024, 1, 1) && local_hour(t, -300) == 22 && local_weekday(t, -300) == 0);
    // 1,500 minutes are 25 hours, so the epoch lands at 01:00 on the next day.
    CHECK(is(local_date(0, 1500), 1970, 1, 2) && local_hour(0, 1500) == 1);
    CHECK(is(local_date(0, I32_MIN), -2114, 12, 8) && local_hour(0, I32_MIN) == 21);
    CHECK(is(local_date(951'782'400'000, 0), 2000, 2, 29));
}

TEST(calendar_extreme_timestamps_and_offsets) {
    struct Row {
        std::int64_t ts;
        std::int32_t offset;
        std::int64_t day, second;
        std::int64_t year;
        std::uint32_t month, dom, weekday;
    };
    // Expected values from Python's datetime, moved by whole 400-year cycles.
    const Row rows[] = {
        {I64_MIN, I32_MIN, -106753482476, 52744, -292279138, 4, 23, 6},
        {I64_MIN, 0, -106751991168, 60424, -292275055, 5, 16, 6},
        {I64_MIN, I32_MAX, -106750499860, 68044, -292270972, 6, 8, 6},
        {I64_MAX, I32_MIN, 106750499859, 18295, 292274911, 7, 26, 6},
        {I64_MAX, 0, 106751991167, 25975, 292278994, 8, 17, 6},
        {I64_MAX, I32_MAX, 106753482475, 33595, 292283077, 9, 9, 6},
    };
    for (const Row& r : rows) {
        // I64_MIN milliseconds floor to -9,223,372,036,854,776 seconds, second 60,424 of its day
        // at offset 0; truncation would give 60,425.
        const std::int64_t s = local_seconds(r.ts, r.offset);
        CHECK(local_day(s) == r.day && seconds_of_day(s) == r.second);
        CHECK(is(civil_from_days(r.day), r.year, r.month, r.dom));
        CHECK(weekday_from_days(r.day) == r.weekday);
    }
}

TEST(calendar_days_round_trip_and_follow_each_other) {
    // Around the epoch, year 0, the century years and the ends of the range.
    const std::int64_t starts[] = {-800, -719468 - 800, days_from_civil({1600, 1, 1}) - 400,
                                   days_from_civil({1900, 1, 1}) - 400, days_from_civil({2100, 1, 1}) - 400,
                                   days_from_civil({-100, 1, 1}) - 400, days_from_civil({-400, 1, 1}) - 400,
                                   -106753482476, 106753482475 - 3000};
    // Starting 400 days before a century year, 3,000 days run through its February, which has a
    // 29th in 1600 and -400 but not in 1900, 2100 or -100.
    for (std::int64_t s : starts) walk(s, 3000);
    // A full 400-year era and sparse days over the whole range.
    walk(days_from_civil({1999, 12, 1}), 146097 + 10);
    // The step is 684 eras plus 69,641 days, so successive samples fall at different places in the
    // 400-year cycle.
    for (std::int64_t d = -106753482476; d <= 106753482475; d += 99'999'989) {
        const CivilDate c = civil_from_days(d);
        CHECK(c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= days_in_month(c.year, c.month));
        CHECK(days_from_civil(c) == d);
    }
}

TEST(calendar_leap_years_and_month_lengths) {
    CHECK(days_in_month(1900, 2) == 28 && days_in_month(2000, 2) == 29 && days_in_month(2024, 2) == 29);
    CHECK(days_in_month(2023, 2) == 28 && days_in_month(2100, 2) == 28);
    // A remainder of a negative year can be negative, but the rule only compares it with zero, so
    // it holds below year 0 too.
    CHECK(is_leap_year(0) && is_leap_year(-400) && !is_leap_year(-100) && is_leap_year(-4) && !is_leap_year(-1));
    const std::uint32_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (std::uint32_t m = 1; m <= 12; ++m) CHECK(days_in_month(2023, m) == lengths[m - 1]);
}

TEST(calendar_time_of_day_buckets) {
    const std::int64_t t = 3 * 3600 + 25 * 60;  // 03:25:00
    // 03:25 is minute 205, and 205 * 7 / 1440 = 1435 / 1440 gives 0; minute 206 gives 1442 / 1440
    // = 1.
    CHECK(time_of_day_bucket(t, 7) == 0 && time_of_day_bucket(t + 59, 7) == 0 && time_of_day_bucket(t + 60, 7) == 1);
    CHECK(time_of_day_bucket(86399, 7) == 6);
    for (std::int64_t s = 0; s < 86400; s += 37) {
        CHECK(time_of_day_bucket(s, 24) == static_cast<std::uint64_t>(s / 3600));
        CHECK(time_of_day_bucket(s, 1440) == static_cast<std::uint64_t>(s / 60));
        // With more buckets than minutes some stay empty: here only even ones are reached.
        CHECK(time_of_day_bucket(s, 2880) == static_cast<std::uint64_t>(2 * (s / 60)));
        CHECK(time_of_day_bucket(s, 1) == 0);
        CHECK(time_of_day_bucket(s, std::uint64_t{1} << 24) < (std::uint64_t{1} << 24));
        CHECK(hour_session(s) == static_cast<std::uint32_t>(s / 28800));
    }
}

TEST(calendar_day_rule_is_inequality) {
    // 2024-01-02 then 2024-01-01 then 2024-01-02: three days.
    const std::int64_t jan2 = local_day_of(1'704'164'400'000, 0), jan1 = jan2 - 1;
    std::optional<std::int64_t> key;
    CHECK(opens_day(key, jan2));
    key = jan2;
    CHECK(!opens_day(key, jan2));
    // An earlier day opens a new one as well, because the rule tests for a difference, not for
    // progress.
    CHECK(opens_day(key, jan1));
    key = jan1;
    CHECK(opens_day(key, jan2));
    CHECK(is(civil_from_days(jan1), 2024, 1, 1));
}
