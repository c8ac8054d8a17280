// Projection oscillator: the close's position between the projection bands
// of the last n bars, in percent (50 when the bands coincide).
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/projection_step.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ProjectionOscillator {
    ProjectionState bands;

    static Result<ProjectionOscillator> create(std::size_t period) {
        Result<ProjectionState> s = projection_state_new(period);
        if (!s) return s.error();
        return ProjectionOscillator{std::move(s).value()};
    }
    std::optional<double> update(const Candle& c) {
        std::optional<ProjectionBands> b = projection_bands_step(bands, c.high, c.low);
        if (!b) return std::nullopt;
        const double width = b->upper - b->lower;
        if (width == 0.0) return 50.0;
        return ((c.close - b->lower) * 100.0) / width;
    }
    void reset() { bands.reset(); }
    bool is_ready() const { return bands.ready(); }
    std::size_t warmup_period() const { return bands.period; }
    std::size_t period() const { return bands.period; }
};

}  // namespace brenzo::core
