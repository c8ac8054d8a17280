// Simple moving average: one running simple mean.
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "core/blocks/running_mean.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The SMA indicator: one running mean.
struct Sma {
    RunningMean mean;

    static Result<Sma> create(std::size_t period);
    std::optional<double> update(double x) { return mean.step(x); }
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() { mean.reset(); }
    bool is_ready() const { return mean.ready(); }
    std::size_t warmup_period() const { return mean.period; }
    std::size_t period() const { return mean.period; }
    std::optional<double> value() const { return mean.value(); }
};

// Whole-column routines over a running mean: exact (bit-identical to steps)
// and the vectorised kernel.
void sma_batch_exact(RunningMean& s, const double* in, std::size_t n, double* out, std::size_t out_n);
void sma_fast_kernel(RunningMean& s, const double* in, std::size_t n, double* out, std::size_t out_n);

}  // namespace brenzo::core
