// SeasonalZScore: each close-to-close return scored against the running mean
// and sample deviation of the earlier returns of its local hour.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/zero_spread.hpp"
#include "core/indicators/sessions/calendar_stats.hpp"
#include "core/indicators/sessions/local_calendar.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct SeasonalZScore {
    std::optional<double> prev_close{};
    std::optional<double> last_score{};
    std::array<RunningMoments, 24> hours{};
    std::int32_t offset = 0;

    static Result<SeasonalZScore> create(std::int32_t utc_offset_minutes) {
        SeasonalZScore z;
        z.offset = utc_offset_minutes;
        return z;
    }

    std::optional<double> update(const Candle& c) {
        const std::optional<double> prev = prev_close;
        prev_close = c.close;
        if (!prev) return std::nullopt;
        RunningMoments& h = hours[local_hour(c.timestamp, offset)];
        const double r = simple_return(c.close, *prev);
        std::optional<double> z;
        if (h.count >= 2) {
            // Against the hour as it stood before r; a zero (or NaN) variance
            // scores 0, and so does one of returns equal as decimals (rises of
            // 10 % from different prices).
            double v = h.variance();
            if (return_variance_may_be_zero(v)) [[unlikely]]
                v = return_variance_is_zero(v, h.mean) ? 0.0 : v;
            z = v > 0.0 ? (r - h.mean) / std::sqrt(v) : 0.0;
        }
        h.add(r);
        if (z) last_score = z;
        return z;
    }
    void reset() { *this = SeasonalZScore{.offset = offset}; }
    bool is_ready() const { return last_score.has_value(); }
    // Not the index of the first value: the two closes of the first return.
    // An hour scores its third return, so the first score comes with the
    // fourth candle at the earliest (the first one only primes the previous
    // close).
    std::size_t warmup_period() const { return 2; }
    std::int32_t utc_offset_minutes() const { return offset; }
};

}  // namespace brenzo::core
