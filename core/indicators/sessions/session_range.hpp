// SessionRange: the high-low range of each of the three eight-hour sessions
// of the local day in progress (00:00-07:59, 08:00-15:59, 16:00-23:59).
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/indicators/sessions/local_calendar.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct SessionRange {
    struct Extremes {
        double high = -std::numeric_limits<double>::infinity();  // empty: -inf / +inf
        double low = std::numeric_limits<double>::infinity();
    };
    std::optional<std::int64_t> day_key{};  // the local day number of the day in progress
    std::optional<std::array<double, 3>> output{};
    std::array<Extremes, 3> sessions{};
    std::int32_t offset = 0;

    static Result<SessionRange> create(std::int32_t utc_offset_minutes) {
        SessionRange s;
        s.offset = utc_offset_minutes;
        return s;
    }

    std::array<double, 3> update(const Candle& c) {
        const std::int64_t secs = local_seconds(c.timestamp, offset);
        const std::int64_t day = local_day(secs);
        if (opens_day(day_key, day)) {
            day_key = day;
            sessions = {};
        }
        Extremes& k = sessions[hour_session(seconds_of_day(secs))];
        if (c.high > k.high) k.high = c.high;
        if (c.low < k.low) k.low = c.low;
        std::array<double, 3> out;
        // A session without a candle today reports 0.0.
        for (std::size_t i = 0; i < 3; ++i)
            out[i] = sessions[i].low <= sessions[i].high ? sessions[i].high - sessions[i].low : 0.0;
        output = out;
        return out;
    }
    void reset() { *this = SessionRange{.offset = offset}; }
    bool is_ready() const { return output.has_value(); }
    std::size_t warmup_period() const { return 1; }
    std::int32_t utc_offset_minutes() const { return offset; }
};

}  // namespace brenzo::core
