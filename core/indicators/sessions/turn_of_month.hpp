// TurnOfMonth: the running mean daily return of the local days that lie
// among the first `n_first` or the last `n_last` days of their month. A day's
// return is its last close against the last close of the observed day before
// it; a day is scored when a candle of another date arrives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>

#include "core/indicators/sessions/calendar_stats.hpp"
#include "core/indicators/sessions/local_calendar.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TurnOfMonth {
    std::optional<std::int64_t> day_key{};  // the local day number of the day in progress
    std::optional<double> prev_day_close{};  // the last close of the observed day before the current one
    double day_close = 0.0;                // the last close of the current day
    double total = 0.0;
    std::uint64_t count = 0;
    std::uint32_t n_first = 3;
    std::uint32_t n_last = 1;
    std::int32_t offset = 0;

    static Result<TurnOfMonth> create(std::uint32_t n_first, std::uint32_t n_last, std::int32_t utc_offset_minutes) {
        if (n_first == 0 && n_last == 0) return CoreError::period_zero();
        TurnOfMonth t;
        t.n_first = n_first;
        t.n_last = n_last;
        t.offset = utc_offset_minutes;
        return t;
    }

    // Whether a day of month `day` in a month of `length` days counts: among
    // the first n_first or the last n_last (length - n_last saturates at 0).
    bool counts(std::uint32_t day, std::uint32_t length) const {
        return day <= n_first || day > (length > n_last ? length - n_last : 0);
    }

    std::optional<double> update(const Candle& c) {
        const std::int64_t day = local_day_of(c.timestamp, offset);
        if (opens_day(day_key, day)) {
            if (day_key) {
                const CivilDate ended = civil_from_days(*day_key);
                if (prev_day_close && counts(ended.day, days_in_month(ended.year, ended.month))) {
                    total = simple_return(day_close, *prev_day_close) + total;
                    ++count;
                }
                prev_day_close = day_close;
            }
            day_key = day;
        }
        day_close = c.close;
        if (count == 0) return std::nullopt;
        return total / static_cast<double>(count);
    }
    void reset() { *this = TurnOfMonth{.n_first = n_first, .n_last = n_last, .offset = offset}; }
    bool is_ready() const { return count != 0; }
    // Not the index of the first value: the two local days of the first
    // return (a previous day's close and the day it scores). That return is
    // scored by the first candle of the third day: the third candle at the
    // earliest.
    std::size_t warmup_period() const { return 2; }
    std::tuple<std::uint32_t, std::uint32_t, std::int32_t> params() const { return {n_first, n_last, offset}; }
};

}  // namespace brenzo::core
