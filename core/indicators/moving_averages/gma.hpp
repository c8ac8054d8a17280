// Geometric moving average: exp of the mean of the logarithms of the last n
// positive inputs, the log sum rebuilt exactly every n accepted inputs.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct GmaState {
    Ring<double> logs;
    std::size_t period = 1;
    double log_sum = 0.0;
    std::size_t since_rebuild = 0;
};

// Only finite inputs greater than zero are accepted; the rest are ignored.
std::optional<double> gma_step(GmaState& s, double x);

struct Gma {
    GmaState state;

    static Result<Gma> create(std::size_t period);
    std::optional<double> update(double x) { return gma_step(state, x); }
    void reset() {
        state.logs.clear();
        state.log_sum = 0.0;
        state.since_rebuild = 0;
    }
    bool is_ready() const { return state.logs.full(); }
    std::size_t warmup_period() const { return state.period; }
    std::size_t period() const { return state.period; }
};

}  // namespace brenzo::core
