// MIDPOINT: the midpoint of the largest and the smallest of the last
// `period` values.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/value_ring_indicator.hpp"
#include "core/indicators/window_extremes.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Midpoint : ValueRingIndicator {
    static Result<Midpoint> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Midpoint{{Ring<double>(period)}};
    }
    std::optional<double> update(double x) {
        if (!accept(x)) return std::nullopt;
        return midpoint(window_max(ring), window_min(ring));
    }
};

}  // namespace brenzo::core
