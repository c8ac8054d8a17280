// Fractal chaos bands: the high of the latest fractal high and the low of the
// latest fractal low, a fractal being a candle strictly beyond the k candles on
// each side of it.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct FractalChaosBands {
    std::optional<double> upper;
    std::optional<double> lower;
    Ring<Candle> window;  // 2k + 1 candles
    std::size_t k = 2;

    static Result<FractalChaosBands> create(std::size_t k);
    std::optional<std::array<double, 2>> update(const Candle& c);
    void reset() {
        upper.reset();
        lower.reset();
        window.clear();
    }
    bool is_ready() const { return upper && lower; }
    std::size_t warmup_period() const { return 2 * k + 1; }
};

std::optional<std::array<double, 2>> fractal_chaos_step(FractalChaosBands& s, const Candle& c);

}  // namespace brenzo::core
