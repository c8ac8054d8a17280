// The calendar profiles: one running statistic per slot of the local clock
// (equal parts of the day, measured in whole minutes) or of the local week,
// cumulative since construction or reset, answered as the whole vector of
// slots after each candle. The sample of a candle is its close-to-close
// return (filed under the later candle's slot; the first candle only primes
// the previous close) or its volume.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "core/indicators/sessions/calendar_stats.hpp"
#include "core/indicators/sessions/local_calendar.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

enum class ProfileSample : std::uint8_t { Return, Volume };
enum class ProfileSlot : std::uint8_t { TimeOfDay, Weekday };

// Slots: MeanSlots or DeviationSlots (calendar_stats.hpp).
template <class Slots, ProfileSample Sample, ProfileSlot Slot>
struct CalendarProfile {
    static constexpr bool returns = Sample == ProfileSample::Return;
    static constexpr bool weekdays = Slot == ProfileSlot::Weekday;

    std::optional<double> prev_close;  // the return profiles only
    Slots slots_;
    bool answered = false;  // a profile has been answered since construction or reset
    std::size_t buckets = 7;
    std::int32_t offset = 0;

    // The bucket profiles: 1 ..= MAX_PERIOD buckets.
    static Result<CalendarProfile> create(std::size_t buckets, std::int32_t utc_offset_minutes)
        requires(!weekdays)
    {
        if (Status e = check_period(buckets)) return *e;
        return CalendarProfile(buckets, utc_offset_minutes);
    }
    static Result<CalendarProfile> create(std::int32_t utc_offset_minutes)
        requires weekdays
    {
        return CalendarProfile(7, utc_offset_minutes);
    }

    std::size_t slots() const { return buckets; }
    // One candle: true with the profile written to out[0 .. slots()), or false.
    bool step(const Candle& c, double* out) {
        const std::size_t slot = weekdays ? local_weekday(c.timestamp, offset) : local_bucket(c.timestamp, offset, buckets);
        if constexpr (returns) {
            const std::optional<double> prev = prev_close;
            prev_close = c.close;
            if (!prev) return false;
            slots_.add(slot, simple_return(c.close, *prev));
        } else {
            slots_.add(slot, c.volume);
        }
        slots_.write(out);
        answered = true;
        return true;
    }
    // The step into a new vector, or nothing.
    std::optional<std::vector<double>> update(const Candle& c) {
        std::vector<double> v(buckets);
        if (!step(c, v.data())) return std::nullopt;
        return v;
    }
    void reset() {
        prev_close.reset();
        slots_.clear();
        answered = false;
    }
    bool is_ready() const { return answered; }
    std::size_t warmup_period() const { return returns ? 2 : 1; }
    std::tuple<std::size_t, std::int32_t> params() const
        requires(!weekdays)
    {
        return {buckets, offset};
    }
    std::int32_t utc_offset_minutes() const { return offset; }

private:
    CalendarProfile(std::size_t k, std::int32_t utc_offset_minutes) : slots_(k), buckets(k), offset(utc_offset_minutes) {}
};

}  // namespace brenzo::core
