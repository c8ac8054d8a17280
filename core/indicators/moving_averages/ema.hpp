// Exponential moving average: one ExponentialAverage behind the EMA class.
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Ema {
    ExponentialAverage avg;

    static Result<Ema> create(std::size_t period);
    std::optional<double> update(double x);
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() { avg.reset(); }
    bool is_ready() const { return avg.seeded; }
    std::size_t warmup_period() const { return avg.period; }
    std::size_t period() const { return avg.period; }
    double alpha() const { return avg.alpha; }
    std::optional<double> value() const { return avg.current(); }
};

// Carries on from whatever state s holds, so a column may be split over calls or mixed with
// updates and still give the same bits.
void ema_batch_exact(ExponentialAverage& s, const double* in, std::size_t n, double* out, std::size_t out_n);
// Touches s only once the whole column has passed the input bound. A short column, an average
// already fed or an input out of bounds goes to ema_batch_exact from the unchanged state.
void ema_fast_kernel(ExponentialAverage& s, const double* in, std::size_t n, double* out, std::size_t out_n);

}  // namespace brenzo::core
