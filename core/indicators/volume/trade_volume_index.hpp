// Trade volume index: every bar after the first adds its volume times a
// remembered direction, set by a close change beyond the minimum tick and
// kept by a smaller one. A plain running sum, never rebuilt or clamped.
#pragma once
#include <cstddef>
#include <optional>
#include <utility>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct TradeVolumeIndex {
    std::optional<double> prev_close;
    std::optional<double> last_value;
    double tick = 0.25;
    double flow_sign = 0.0;
    double cumulative = 0.0;

    static Result<TradeVolumeIndex> create(double min_tick) {
        if (!is_finite(min_tick) || min_tick < 0.0)
            return CoreError::invalid_parameter("trade volume index min_tick must be finite and non-negative");
        TradeVolumeIndex t;
        t.tick = min_tick;
        return t;
    }
    std::optional<double> step(double close, double volume) {
        const std::optional<double> prev = std::exchange(prev_close, close);
        if (!prev) return std::nullopt;
        const double change = close - *prev;
        if (change > tick)
            flow_sign = 1.0;
        else if (change < -tick)
            flow_sign = -1.0;
        cumulative = volume * flow_sign + cumulative;
        last_value = cumulative;
        return cumulative;
    }
    std::optional<double> update(const Candle& c) { return step(c.close, c.volume); }
    void reset() {
        prev_close.reset();
        last_value.reset();
        flow_sign = 0.0;
        cumulative = 0.0;
    }
    bool is_ready() const { return last_value.has_value(); }
    std::size_t warmup_period() const { return 2; }
    double min_tick() const { return tick; }
};

}  // namespace brenzo::core
