// Generalized double exponential moving average: e1 * (1 + v) - e2 * v.
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Pairs two exponential averages of the input that are cleared together; readiness is read off the
// second one alone.
struct Gd {
    std::size_t period_ = 1;
    double v = 0.7;
    ExponentialAverage e1;
    ExponentialAverage e2;

    static Result<Gd> create(std::size_t period, double v);
    std::optional<double> update(double x);
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() {
        e1.reset();
        e2.reset();
    }
    bool is_ready() const { return e2.seeded; }
    // Period 5 gives 9 and period 1 gives 1; period_ must be at least 1, as the unsigned
    // subtraction would wrap at 0.
    std::size_t warmup_period() const { return 2 * period_ - 1; }
    std::size_t period() const { return period_; }
    double volume_factor() const { return v; }
};

}  // namespace brenzo::core
