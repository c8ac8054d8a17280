// SessionVwap: the volume-weighted mean of the typical price since the first
// candle of the local day; the typical price itself while the day has traded
// no volume. A day whose candles with volume are of one typical price so far
// answers it: the rounded sums of its price-volumes need not divide back to
// it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/indicators/sessions/local_calendar.hpp"
#include "core/indicators/volume/money_flow.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct SessionVwap {
    std::optional<std::int64_t> day_key{};  // the local day number of the day in progress
    std::optional<double> output{};
    double pv_sum = 0.0;
    double volume_sum = 0.0;
    OnePrice weighted;  // the typical prices of the day's candles with volume
    std::int32_t offset = 0;
    // The timestamps of the day in progress, [day_from, day_to), clamped to
    // 64 bits: a row inside them is of that day without its day number
    // worked out (empty before the first candle).
    std::int64_t day_from = INT64_MAX;
    std::int64_t day_to = INT64_MIN;

    static Result<SessionVwap> create(std::int32_t utc_offset_minutes) {
        SessionVwap s;
        s.offset = utc_offset_minutes;
        return s;
    }

    double update(const Candle& c) {
        if (!(c.timestamp >= day_from && c.timestamp < day_to)) [[unlikely]]
            enter(c.timestamp);
        const double typical = typical_price(c.high, c.low, c.close);
        pv_sum = c.volume * typical + pv_sum;
        volume_sum = c.volume + volume_sum;
        weighted.take(typical, c.volume);
        // Two weighted prices mean a positive volume sum: one test on an
        // ordinary row.
        const double v = weighted.mixed ? pv_sum / volume_sum : !(volume_sum > 0.0) ? typical : weighted.level;
        output = v;
        return v;
    }
    void reset() { *this = SessionVwap{.offset = offset}; }
    bool is_ready() const { return output.has_value(); }
    std::size_t warmup_period() const { return 1; }
    std::int32_t utc_offset_minutes() const { return offset; }

private:
    // A row outside the day in progress: its day, begun afresh where it is
    // another, and that day's timestamps.
    [[gnu::noinline]] void enter(std::int64_t timestamp) {
        const std::int64_t day = local_day_of(timestamp, offset);
        if (opens_day(day_key, day)) {
            pv_sum = 0.0;
            volume_sum = 0.0;
            weighted = OnePrice{};
            day_key = day;
        }
        // The first millisecond of day d is (86,400 d - 60 offset) * 1000.
        auto first_ms = [&](std::int64_t d) {
            const __int128 t = (static_cast<__int128>(d) * 86400 - std::int64_t{offset} * 60) * 1000;
            return t > INT64_MAX ? INT64_MAX : t < INT64_MIN ? INT64_MIN : static_cast<std::int64_t>(t);
        };
        day_from = first_ms(day);
        day_to = first_ms(day + 1);
    }
};

}  // namespace brenzo::core
