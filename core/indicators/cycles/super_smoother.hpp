// SuperSmoother: the two-pole low-pass over the midpoint of the last two inputs.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/cycles/cycle_filters.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Wraps the shared smoother core as an indicator: create() derives the coefficients from a checked
// period, and update() feeds finite inputs to the core. The core's own state doubles as the last
// answer, so readiness and value need no separate copy.
struct SuperSmoother {
    SuperSmootherCore filter;
    std::size_t length = 1;

    static Result<SuperSmoother> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return SuperSmoother{SuperSmootherCore(super_smoother_coefficients(static_cast<double>(period))), period};
    }
    std::optional<double> update(double x) {
        // Skipped inputs never reach the recursion, where a NaN would carry into later outputs.
        if (!is_finite(x)) return std::nullopt;
        return filter.step(x);
    }
    void reset() { filter.reset(); }
    bool is_ready() const { return filter.f1.has_value(); }
    std::size_t warmup_period() const { return 1; }
    std::size_t period() const { return length; }
    std::optional<double> value() const { return filter.f1; }
};

}  // namespace brenzo::core
