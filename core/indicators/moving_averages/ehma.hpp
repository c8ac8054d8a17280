// Exponential Hull moving average: the Hull chain built from three
// exponential averages.
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct EhmaState {
    std::size_t period = 1;
    ExponentialAverage half_ema;
    ExponentialAverage full_ema;
    ExponentialAverage root_ema;
};

std::optional<double> ehma_step(EhmaState& s, double x);

struct Ehma {
    EhmaState state;

    static Result<Ehma> create(std::size_t period);
    std::optional<double> update(double x) { return ehma_step(state, x); }
    // The step row by row, in line.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() {
        state.half_ema.reset();
        state.full_ema.reset();
        state.root_ema.reset();
    }
    bool is_ready() const { return state.root_ema.seeded; }
    std::size_t warmup_period() const { return state.period + state.root_ema.period - 1; }
    std::size_t period() const { return state.period; }
};

}  // namespace brenzo::core
