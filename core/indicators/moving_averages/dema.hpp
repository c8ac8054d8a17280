// Double exponential moving average: 2 * e1 - e2 of two chained averages.
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Dema {
    std::size_t period_ = 1;
    ExponentialAverage ema1;
    ExponentialAverage ema2;

    static Result<Dema> create(std::size_t period);
    std::optional<double> update(double x);
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() {
        ema1.reset();
        ema2.reset();
    }
    bool is_ready() const { return ema2.seeded; }
    std::size_t warmup_period() const { return 2 * period_ - 1; }
    std::size_t period() const { return period_; }
};

void dema_fast_kernel(Dema& s, const double* in, std::size_t n, double* out, std::size_t out_n);

}  // namespace brenzo::core
