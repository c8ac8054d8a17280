// The ProjectionBands indicator: a thin owner of the shared projection-bands
// state, fed the high and low of each candle.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/blocks/projection_step.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct ProjectionChannel {
    ProjectionState s;

    static Result<ProjectionChannel> create(std::size_t period);
    std::optional<std::array<double, 3>> update(const Candle& c);
    void reset() { s.reset(); }
    bool is_ready() const { return s.ready(); }
    std::size_t warmup_period() const { return s.period; }
};

}  // namespace brenzo::core
