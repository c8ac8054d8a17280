// Intraday intensity: the close's place in the bar's range times the volume,
// for the bar alone: (((close + close) - high) - low) * volume / range, and
// 0.0 for a bar whose range is not positive.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"

namespace brenzo::core {

struct IntradayIntensity {
    std::optional<double> last_value;

    static Result<IntradayIntensity> create() { return IntradayIntensity{}; }
    double update(const Candle& c) {
        const double range = c.high - c.low;
        const double v = range > 0.0 ? (((c.close + c.close) - c.high) - c.low) * c.volume / range : 0.0;
        last_value = v;
        return v;
    }
    void reset() { last_value.reset(); }
    bool is_ready() const { return last_value.has_value(); }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
