// Local calendar time: epoch-millisecond timestamps placed on a clock that is
// UTC shifted by a fixed number of minutes. Integer arithmetic only, in the
// proleptic Gregorian calendar, valid for every signed 64-bit timestamp and
// every 32-bit offset (the extreme timestamps give the years -292,275,055
// and 292,278,994; no step can overflow). No time zones, no daylight saving,
// no leap seconds: every day has 86,400 seconds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

namespace brenzo::core {

struct CivilDate {
    std::int64_t year;    // astronomical numbering: year 0 precedes year 1
    std::uint32_t month;  // 1 ..= 12
    std::uint32_t day;    // 1 ..= 31
    friend constexpr bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Division rounding toward minus infinity, for a positive divisor.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return a % b < 0 ? q - 1 : q;
}

// Seconds since 1970-01-01 00:00:00 local; the offset is widened before it is
// multiplied, so the sum stays far inside 64 bits.
constexpr std::int64_t local_seconds(std::int64_t timestamp_ms, std::int32_t utc_offset_minutes) {
    return floor_div(timestamp_ms, 1000) + std::int64_t{utc_offset_minutes} * 60;
}

// Local days since 1970-01-01 (day 0, a Thursday).
constexpr std::int64_t local_day(std::int64_t local_secs) { return floor_div(local_secs, 86400); }

// The second of the local day, 0 ..= 86,399.
constexpr std::int64_t seconds_of_day(std::int64_t local_secs) {
    const std::int64_t r = local_secs % 86400;
    return r < 0 ? r + 86400 : r;
}

// The date of a day number, by 400-year eras of 146,097 days counted from
// 0000-03-01, so that a leap day is always the last day of its year of the era.
constexpr CivilDate civil_from_days(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;                                      // 0 ..= 146,096
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // 0 ..= 399
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);               // 0 ..= 365, from 1 March
    const std::int64_t mp = (5 * doy + 2) / 153;                                    // 0 ..= 11, from March
    const auto day = static_cast<std::uint32_t>(doy - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<std::uint32_t>(doy < 306 ? mp + 3 : mp - 9);
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

// 0 = Monday ..= 6 = Sunday.
constexpr std::uint32_t weekday_from_days(std::int64_t days) {
    const std::int64_t r = (days + 3) % 7;
    return static_cast<std::uint32_t>(r < 0 ? r + 7 : r);
}

constexpr std::uint32_t hour_of_day(std::int64_t second_of_day) { return static_cast<std::uint32_t>(second_of_day / 3600); }

// 0 ..= 1439; the seconds within the minute are dropped.
constexpr std::uint32_t minute_of_day(std::int64_t second_of_day) {
    return static_cast<std::uint32_t>(second_of_day / 60);
}

// The eight-hour session of the local clock: 0 (00:00-07:59), 1, 2 (16:00-23:59).
constexpr std::uint32_t hour_session(std::int64_t second_of_day) { return hour_of_day(second_of_day) / 8; }

// The bucket of B equal parts of the day, measured in whole minutes. The
// callers hold B to 1 ..= MAX_PERIOD, which keeps the product in 64 bits.
constexpr std::uint64_t time_of_day_bucket(std::int64_t second_of_day, std::uint64_t buckets) {
    const std::uint64_t b = std::uint64_t{minute_of_day(second_of_day)} * buckets / 1440;
    return b < buckets - 1 ? b : buckets - 1;
}

constexpr bool is_leap_year(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr std::uint32_t days_in_month(std::int64_t year, std::uint32_t month) {
    constexpr std::uint32_t length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : length[month - 1];
}

// The local day number and the local date of a timestamp.
constexpr std::int64_t local_day_of(std::int64_t timestamp_ms, std::int32_t utc_offset_minutes) {
    return local_day(local_seconds(timestamp_ms, utc_offset_minutes));
}
constexpr CivilDate local_date(std::int64_t timestamp_ms, std::int32_t utc_offset_minutes) {
    return civil_from_days(local_day_of(timestamp_ms, utc_offset_minutes));
}

// The local weekday, hour and time-of-day bucket of a timestamp.
constexpr std::uint32_t local_weekday(std::int64_t timestamp_ms, std::int32_t utc_offset_minutes) {
    return weekday_from_days(local_day(local_seconds(timestamp_ms, utc_offset_minutes)));
}
constexpr std::uint32_t local_hour(std::int64_t timestamp_ms, std::int32_t utc_offset_minutes) {
    return hour_of_day(seconds_of_day(local_seconds(timestamp_ms, utc_offset_minutes)));
}
constexpr std::size_t local_bucket(std::int64_t timestamp_ms, std::int32_t utc_offset_minutes, std::size_t buckets) {
    return static_cast<std::size_t>(
        time_of_day_bucket(seconds_of_day(local_seconds(timestamp_ms, utc_offset_minutes)), buckets));
}

// The day rule: a candle opens a new day when no day is held or its local
// date differs from the held one in any field (an earlier date too; the test
// is not an ordering). Day numbers and dates correspond one to one, so the
// day-based classes hold the day number of their day and compare those,
// which spares them the date of every candle.
constexpr bool opens_day(const std::optional<std::int64_t>& day_key, std::int64_t day) {
    return !day_key || *day_key != day;
}

}  // namespace brenzo::core
