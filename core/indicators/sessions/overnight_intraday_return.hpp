// OvernightIntradayReturn: the overnight return of the local day (its first
// open against the last close before it) and the intraday return from that
// open to the current close.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "core/indicators/sessions/calendar_stats.hpp"
#include "core/indicators/sessions/local_calendar.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct OvernightIntradayReturn {
    std::optional<std::int64_t> day_key{};  // the local day number of the day in progress
    std::optional<double> last_close{};
    std::optional<double> overnight{};
    std::optional<std::array<double, 2>> output{};  // the last (overnight, intraday) answered
    double day_open = 0.0;
    std::int32_t offset = 0;

    static Result<OvernightIntradayReturn> create(std::int32_t utc_offset_minutes) {
        OvernightIntradayReturn r;
        r.offset = utc_offset_minutes;
        return r;
    }

    std::optional<std::array<double, 2>> update(const Candle& c) {
        const std::int64_t day = local_day_of(c.timestamp, offset);
        if (opens_day(day_key, day)) {
            if (last_close) overnight = simple_return(c.open, *last_close);
            day_open = c.open;
            day_key = day;
        }
        last_close = c.close;
        if (!overnight) return std::nullopt;
        output = std::array<double, 2>{*overnight, simple_return(c.close, day_open)};
        return output;
    }
    void reset() {
        day_key.reset();
        last_close.reset();
        overnight.reset();
        output.reset();
        day_open = 0.0;
    }
    bool is_ready() const { return output.has_value(); }
    // The first pair comes with the first candle of the second local day.
    std::size_t warmup_period() const { return 2; }
    std::int32_t utc_offset_minutes() const { return offset; }
};

}  // namespace brenzo::core
