// OvernightGap: the return from the last close before a local day to that
// day's first open, answered for every candle of the day.
#pragma once
#include <cstdint>
#include <optional>

#include "core/indicators/sessions/calendar_stats.hpp"
#include "core/indicators/sessions/local_calendar.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct OvernightGap {
    std::optional<std::int64_t> day_key{};  // the local day number of the day in progress
    std::optional<double> last_close{};  // of the latest candle, whatever its day
    std::optional<double> gap{};         // of the day in progress
    std::int32_t offset = 0;

    static Result<OvernightGap> create(std::int32_t utc_offset_minutes) {
        OvernightGap g;
        g.offset = utc_offset_minutes;
        return g;
    }

    std::optional<double> update(const Candle& c) {
        const std::int64_t day = local_day_of(c.timestamp, offset);
        if (opens_day(day_key, day)) {
            if (last_close) gap = simple_return(c.open, *last_close);
            day_key = day;
        }
        last_close = c.close;
        return gap;
    }
    void reset() {
        day_key.reset();
        last_close.reset();
        gap.reset();
    }
    bool is_ready() const { return gap.has_value(); }
    // The first gap comes with the first candle of the second local day: the
    // second candle at the earliest.
    std::size_t warmup_period() const { return 2; }
    std::int32_t utc_offset_minutes() const { return offset; }
};

}  // namespace brenzo::core
