// Donchian channels: the highest high, the lowest low and their midpoint over
// the last n candles.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct Donchian {
    Ring<Candle> window;

    static Result<Donchian> create(std::size_t period);
    std::optional<std::array<double, 3>> update(const Candle& c);
    // Rows of (upper, middle, lower); the rows' rules as the candle's.
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len);
    void reset() { window.clear(); }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return window.capacity(); }
};

std::optional<std::array<double, 3>> donchian_step(Donchian& s, const Candle& c);

}  // namespace brenzo::core
