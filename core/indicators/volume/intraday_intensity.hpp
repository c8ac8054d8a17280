// Intraday intensity: the close's place in the bar's range times the volume,
// for the bar alone: (((close + close) - high) - low) * volume / range, and
// 0.0 for a bar whose range is not positive.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/volume/money_flow.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct IntradayIntensity {
    std::optional<double> last_value;

    static Result<IntradayIntensity> create() { return IntradayIntensity{}; }
    double update(const Candle& c) {
        const double range = c.high - c.low;
        double v = range > 0.0 ? (((c.close + c.close) - c.high) - c.low) * c.volume / range : 0.0;
        // A valid bar whose product or range overflows: the same place of the
        // close in its range, divided before it is multiplied.
        if (!is_finite(v)) [[unlikely]]
            v = money_flow_volume(c.high, c.low, c.close, c.volume);
        last_value = v;
        return v;
    }
    void reset() { last_value.reset(); }
    bool is_ready() const { return last_value.has_value(); }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
