// Fisher transform of the RSI, rescaled to (-1, 1) and clamped at +-0.999.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/oscillators/rsi.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct FisherRsi {
    RsiState rsi;
    std::size_t period = 14;

    static Result<FisherRsi> create(std::size_t period) {
        auto r = rsi_new(period);
        if (!r) return r.error();
        return FisherRsi{std::move(r).value(), period};
    }
    std::optional<double> update(double x) {
        const std::optional<double> r = rsi_step(rsi, x);
        if (!r) return std::nullopt;
        double v = (*r + (-50.0)) / 50.0;
        // std::max/min keep a NaN first argument; the clamp lets NaN through.
        if (-0.999 > v) v = -0.999;
        if (0.999 < v) v = 0.999;
        return 0.5 * std::log((v + 1.0) / (1.0 - v));
    }
    void reset() { rsi.reset(); }
    bool is_ready() const { return rsi.value.has_value(); }
    std::size_t warmup_period() const { return period + 1; }
};

}  // namespace brenzo::core
