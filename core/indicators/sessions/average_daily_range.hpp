// AverageDailyRange: the mean high-low range of the last `period` completed
// local days; the day in progress never enters it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>

#include "core/indicators/sessions/local_calendar.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct AverageDailyRange {
    std::optional<std::int64_t> day_key{};  // the local day number of the day in progress
    Ring<double> ranges;  // of the latest completed days, oldest first
    std::size_t period = 1;
    double day_high = -std::numeric_limits<double>::infinity();
    double day_low = std::numeric_limits<double>::infinity();
    // The plain running sum of the finite ranges held: range + sum on
    // arrival, sum - range on departure.
    double sum = 0.0;
    // Guards of that sum, idle on ordinary histories (whose bits they keep):
    // a range that overflowed to +inf is counted instead of summed, so the
    // mean is +inf while it is held and finite again once it has left (inf -
    // inf would leave NaN for good); and when the sum has fallen far below
    // the largest it held since it was last formed (a huge range that left),
    // the rounding residue of that peak would swamp it, so it is summed
    // afresh from the window.
    std::size_t infinite = 0;
    double peak = 0.0;
    std::int32_t offset = 0;

    static constexpr double RESIDUE_TOLERANCE = 0x1p-26;

    static Result<AverageDailyRange> create(std::size_t period, std::int32_t utc_offset_minutes) {
        if (Status e = check_period(period)) return *e;
        AverageDailyRange a;
        a.ranges = Ring<double>(period);
        a.period = period;
        a.offset = utc_offset_minutes;
        return a;
    }

    std::optional<double> update(const Candle& c) {
        const std::int64_t day = local_day_of(c.timestamp, offset);
        if (!opens_day(day_key, day)) {
            if (c.high > day_high) day_high = c.high;
            if (c.low < day_low) day_low = c.low;
        } else {
            if (day_key) close_day(day_high - day_low);
            day_key = day;
            day_high = c.high;
            day_low = c.low;
        }
        if (ranges.empty()) return std::nullopt;
        if (infinite != 0) return std::numeric_limits<double>::infinity();
        return sum / static_cast<double>(ranges.size());
    }
    void reset() {
        day_key.reset();
        ranges.clear();
        day_high = -std::numeric_limits<double>::infinity();
        day_low = std::numeric_limits<double>::infinity();
        sum = 0.0;
        infinite = 0;
        peak = 0.0;
    }
    bool is_ready() const { return !ranges.empty(); }
    // Not the index of the first value: the number of completed local days
    // the window holds when full. The first mean comes earlier, with the
    // first candle of the second local day (the second candle at the
    // earliest).
    std::size_t warmup_period() const { return period; }
    std::tuple<std::size_t, std::int32_t> params() const { return {period, offset}; }

private:
    // The range of the day that ended (never negative: high >= low).
    void close_day(double x) {
        std::optional<double> left;
        if (ranges.full()) left = ranges.pop_front();
        ranges.push_back(x);
        if (is_finite(x)) {
            sum = x + sum;
            if (sum > peak) peak = sum;
        } else {
            ++infinite;
        }
        if (!left) return;
        if (!is_finite(*left)) {
            --infinite;
            return;
        }
        sum = sum - *left;
        // Finite ranges whose sum passed the largest double leave it +inf
        // for good: it is summed afresh on each day that leaves until the
        // huge ones have gone (a day's cost, paid only then).
        if (sum < peak * RESIDUE_TOLERANCE || sum == std::numeric_limits<double>::infinity()) resum();
    }
    void resum() {
        double s = 0.0;
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (is_finite(ranges[i])) s = ranges[i] + s;
        sum = s;
        peak = s;
    }
};

}  // namespace brenzo::core
