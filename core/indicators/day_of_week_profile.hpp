// DayOfWeekProfile: the mean close-to-close return of each local weekday,
// Monday first, over every candle since construction.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/indicators/calendar_stats.hpp"
#include "core/indicators/local_calendar.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct DayOfWeekProfile {
    std::optional<double> prev_close;
    // One slot per local weekday; the index for a candle comes from its timestamp shifted by
    // offset.
    MeanSlots slots_{7};
    bool answered = false;
    std::int32_t offset = 0;

    static Result<DayOfWeekProfile> create(std::int32_t utc_offset_minutes) {
        DayOfWeekProfile p;
        p.offset = utc_offset_minutes;
        return p;
    }

    std::size_t slots() const { return 7; }
    bool step(const Candle& c, double* out) {
        const bool r = return_profile_step(slots_, prev_close, local_weekday(c.timestamp, offset), c.close, out);
        // Stays true once a step has answered, so a later step without an answer does not take
        // readiness back.
        answered |= r;
        return r;
    }
    std::optional<std::vector<double>> update(const Candle& c) { return profile_update(*this, c); }
    // The offset is kept, so candles after a reset are assigned to weekdays in the same local
    // time.
    void reset() {
        prev_close.reset();
        slots_.clear();
        answered = false;
    }
    bool is_ready() const { return answered; }
    // The first candle has no previous close and so yields no return.
    std::size_t warmup_period() const { return 2; }
    std::int32_t utc_offset_minutes() const { return offset; }
};

}  // namespace brenzo::core
