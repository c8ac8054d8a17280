// SessionHighLow: the running high and low of the local day in progress.
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/indicators/sessions/local_calendar.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct SessionHighLow {
    std::optional<std::int64_t> day_key{};  // the local day number of the day in progress
    std::optional<std::array<double, 2>> output{};
    double day_high = -std::numeric_limits<double>::infinity();
    double day_low = std::numeric_limits<double>::infinity();
    std::int32_t offset = 0;

    static Result<SessionHighLow> create(std::int32_t utc_offset_minutes) {
        SessionHighLow s;
        s.offset = utc_offset_minutes;
        return s;
    }

    std::array<double, 2> update(const Candle& c) {
        const std::int64_t day = local_day_of(c.timestamp, offset);
        if (opens_day(day_key, day)) {
            day_high = c.high;
            day_low = c.low;
            day_key = day;
        } else {
            // Ties keep the value held (+0.0 against -0.0).
            if (c.high > day_high) day_high = c.high;
            if (c.low < day_low) day_low = c.low;
        }
        output = std::array<double, 2>{day_high, day_low};
        return *output;
    }
    void reset() { *this = SessionHighLow{.offset = offset}; }
    bool is_ready() const { return output.has_value(); }
    std::size_t warmup_period() const { return 1; }
    std::int32_t utc_offset_minutes() const { return offset; }
};

}  // namespace brenzo::core
