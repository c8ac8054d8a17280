// Fractal adaptive moving average: alpha follows the fractal dimension of the
// window, estimated from the ranges of its two halves and of the whole.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct FramaState {
    std::optional<double> value;
    Ring<double> recent;  // the last `period` inputs, oldest first
    std::size_t period = 2;
    std::size_t half = 1;
};

std::optional<double> frama_step(FramaState& s, double x);

struct Frama {
    FramaState state;

    static Result<Frama> create(std::size_t period);
    std::optional<double> update(double x) { return frama_step(state, x); }
    void reset() {
        state.value.reset();
        state.recent.clear();
    }
    bool is_ready() const { return state.value.has_value(); }
    std::size_t warmup_period() const { return state.period; }
    std::size_t period() const { return state.period; }
};

}  // namespace brenzo::core
