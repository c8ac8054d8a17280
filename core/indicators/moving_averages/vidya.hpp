// Chande's variable index dynamic average: an exponential average whose factor
// is scaled by the absolute CMO of the input.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/cmo_state.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Vidya {
    CmoState cmo;
    std::optional<double> value;
    std::size_t period = 14;
    std::size_t cmo_period = 9;
    double alpha = 0.0;

    static Result<Vidya> create(std::size_t period, std::size_t cmo_period);
    std::optional<double> update(double x);
    void reset() {
        value.reset();
        cmo.reset();
    }
    bool is_ready() const { return value.has_value(); }
    std::size_t warmup_period() const { return cmo_period + 1; }
};

}  // namespace brenzo::core
