// A cumulative line moved on every bar after the first by an amount of the
// bar's close, the previous close and the volume (OBV, VolumePriceTrend). The
// line is a plain running sum, never rebuilt or clamped.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"

namespace brenzo::core {

// Move::apply(line, close, prev_close, volume) answers the moved line.
template <class Move>
struct CloseVolumeLine {
    std::optional<double> prev_close;
    double cumulative = 0.0;
    bool has_value = false;

    static Result<CloseVolumeLine> create() { return CloseVolumeLine{}; }
    double step(double close, double volume) {
        if (prev_close) cumulative = Move::apply(cumulative, close, *prev_close, volume);
        prev_close = close;
        has_value = true;
        return cumulative;
    }
    double update(const Candle& c) { return step(c.close, c.volume); }
    void reset() { *this = CloseVolumeLine{}; }
    bool is_ready() const { return has_value; }
    std::size_t warmup_period() const { return 1; }
    std::optional<double> value() const { return has_value ? std::optional<double>(cumulative) : std::nullopt; }
};

}  // namespace brenzo::core
