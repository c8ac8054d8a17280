// Drawdown duration of a level series since construction: the number of
// consecutive values below the highest value seen so far (0 at a new high).
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct DrawdownDuration {
    double high = -std::numeric_limits<double>::infinity();
    std::uint32_t duration = 0;  // saturates at its largest value
    bool started = false;

    static Result<DrawdownDuration> create() { return DrawdownDuration{}; }
    std::optional<std::uint32_t> update(double v) {
        if (!is_finite(v)) return std::nullopt;
        if (!started || v >= high) {
            high = v;
            duration = 0;
        } else if (duration != std::numeric_limits<std::uint32_t>::max()) {
            ++duration;
        }
        started = true;
        return duration;
    }
    void reset() { *this = DrawdownDuration{}; }
    bool is_ready() const { return started; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
