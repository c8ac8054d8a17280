// Volatility ratio: each bar's true range over the exponential average of the
// true ranges before it.
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Takes candles one at a time through three stages: the first only supplies a previous close, the
// next `period` true ranges are averaged plainly to seed the average, and each later candle yields
// a ratio.
struct VolatilityRatio {
    std::optional<double> prev_close;
    std::optional<double> average;
    bool answered = false;
    std::size_t period = 1;
    double alpha = 1.0;
    double seed_sum = 0.0;
    std::size_t seed_count = 0;

    static Result<VolatilityRatio> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        VolatilityRatio v;
        v.period = period;
        v.alpha = 2.0 / (static_cast<double>(period) + 1.0);
        return v;
    }
    std::optional<double> update(const Candle& c) {
        if (!prev_close) {
            prev_close = c.close;
            return std::nullopt;
        }
        // Must run before prev_close is overwritten, since the range is measured against the
        // preceding bar's close.
        const double tr = true_range(c.high, c.low, prev_close);
        prev_close = c.close;
        if (average) {
            const double avg = *average;
            // Uses the average before this bar is blended in; an average of zero answers 0 instead
            // of dividing.
            const double ratio = avg > 0.0 ? tr / avg : 0.0;
            average = avg * (1.0 - alpha) + tr * alpha;
            answered = true;
            return ratio;
        }
        seed_sum = seed_sum + tr;
        ++seed_count;
        if (seed_count == period) average = seed_sum / static_cast<double>(seed_count);
        return std::nullopt;
    }
    void reset() {
        prev_close.reset();
        average.reset();
        answered = false;
        seed_sum = 0.0;
        seed_count = 0;
    }
    bool is_ready() const { return answered; }
    // With period 3, candle 1 gives the close, 2 to 4 the seed, and 5 the first ratio.
    std::size_t warmup_period() const { return period + 2; }
};

}  // namespace brenzo::core
