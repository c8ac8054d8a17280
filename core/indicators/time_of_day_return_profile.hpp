// TimeOfDayReturnProfile: the mean close-to-close return of each of `buckets`
// equal parts of the local day, over every candle since construction.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "core/indicators/calendar_stats.hpp"
#include "core/indicators/local_calendar.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TimeOfDayReturnProfile {
    std::optional<double> prev_close;
    MeanSlots slots_;
    bool answered = false;  // a profile has been answered since construction or reset
    std::size_t buckets = 1;
    std::int32_t offset = 0;

    static Result<TimeOfDayReturnProfile> create(std::size_t buckets, std::int32_t utc_offset_minutes) {
        if (Status e = check_period(buckets)) return *e;
        TimeOfDayReturnProfile p;
        p.slots_ = MeanSlots(buckets);
        p.buckets = buckets;
        p.offset = utc_offset_minutes;
        return p;
    }

    std::size_t slots() const { return buckets; }
    // One candle: true with the profile written to out[0 .. buckets), or false.
    bool step(const Candle& c, double* out) {
        const bool r = return_profile_step(slots_, prev_close, local_bucket(c.timestamp, offset, buckets), c.close, out);
        answered |= r;
        return r;
    }
    std::optional<std::vector<double>> update(const Candle& c) { return profile_update(*this, c); }
    void reset() {
        prev_close.reset();
        slots_.clear();
        answered = false;
    }
    bool is_ready() const { return answered; }
    std::size_t warmup_period() const { return 2; }
    std::tuple<std::size_t, std::int32_t> params() const { return {buckets, offset}; }
};

}  // namespace brenzo::core
