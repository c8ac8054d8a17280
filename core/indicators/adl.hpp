// Accumulation/distribution line: the running sum of every bar's money-flow
// volume, the first bar's included. A plain sum, never rebuilt or clamped.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/money_flow.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Adl {
    double cumulative = 0.0;
    bool has_value = false;

    static Result<Adl> create() { return Adl{}; }
    double update(const Candle& c) {
        cumulative = money_flow_volume(c.high, c.low, c.close, c.volume) + cumulative;
        has_value = true;
        return cumulative;
    }
    void reset() { *this = Adl{}; }
    bool is_ready() const { return has_value; }
    std::size_t warmup_period() const { return 1; }
    std::optional<double> value() const { return has_value ? std::optional<double>(cumulative) : std::nullopt; }
};

}  // namespace brenzo::core
