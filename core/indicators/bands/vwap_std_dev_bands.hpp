// Cumulative volume-weighted average of the typical price since the first bar,
// with bands of a multiple of the volume-weighted standard deviation around it.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"

namespace brenzo::core {

struct VwapStdDevBands {
    double multiplier = 2.0;
    double anchor = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    double volume = 0.0;
    bool anchored = false;
    bool has_value = false;

    static Result<VwapStdDevBands> create(double multiplier);
    std::optional<std::array<double, 4>> update(const Candle& c);
    void reset() { *this = VwapStdDevBands{multiplier}; }
    bool is_ready() const { return has_value; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
