// Donchian stop: the edges of the Donchian channel of the last `period` bars
// as stops, the lowest low for a long position and the highest high for a
// short one.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/indicators/window_extremes.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct DonchianStop {
    WindowExtremes window;

    static Result<DonchianStop> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return DonchianStop{WindowExtremes(period)};
    }
    // (long stop, short stop) = (lowest low, highest high).
    std::optional<std::array<double, 2>> update(const Candle& c) {
        window.push(c.high, c.low);
        if (!window.full()) return std::nullopt;
        return std::array<double, 2>{window.lowest(), window.highest()};
    }
    void reset() { window.reset(); }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return window.period; }
    std::size_t period() const { return window.period; }
};

}  // namespace brenzo::core
