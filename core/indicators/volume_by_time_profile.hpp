// VolumeByTimeProfile: the mean candle volume of each of `buckets` equal
// parts of the local day, over every candle since construction; it answers
// from the first candle on.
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

struct VolumeByTimeProfile {
    MeanSlots slots_;
    bool answered = false;
    std::size_t buckets = 1;
    std::int32_t offset = 0;

    static Result<VolumeByTimeProfile> create(std::size_t buckets, std::int32_t utc_offset_minutes) {
        if (Status e = check_period(buckets)) return *e;
        VolumeByTimeProfile p;
        p.slots_ = MeanSlots(buckets);
        p.buckets = buckets;
        p.offset = utc_offset_minutes;
        return p;
    }

    std::size_t slots() const { return buckets; }
    bool step(const Candle& c, double* out) {
        slots_.add(local_bucket(c.timestamp, offset, buckets), c.volume);
        slots_.write(out);
        answered = true;
        return true;
    }
    std::optional<std::vector<double>> update(const Candle& c) { return profile_update(*this, c); }
    void reset() {
        slots_.clear();
        answered = false;
    }
    bool is_ready() const { return answered; }
    std::size_t warmup_period() const { return 1; }
    std::tuple<std::size_t, std::int32_t> params() const { return {buckets, offset}; }
};

}  // namespace brenzo::core
