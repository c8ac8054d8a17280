// Smoothed moving average: Wilder's average in its plain form, seeded with the
// simple mean of the first `period` inputs (their value where they are equal),
// and kept where it is fed the value it holds (wilder_plain_next).
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Smma {
    bool held = false;
    double value_ = 0.0;
    std::size_t seed_count = 0;
    std::size_t period_ = 1;
    double seed_sum = 0.0;
    double seed_level = 0.0;  // the seed's inputs while all are equal, else NaN

    static Result<Smma> create(std::size_t period);
    std::optional<double> update(double x);
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void batch_fast(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() {
        held = false;
        seed_count = 0;
        seed_sum = 0.0;
        seed_level = 0.0;
    }
    bool is_ready() const { return held; }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
    std::optional<double> value() const { return held ? std::optional<double>(value_) : std::nullopt; }
};

void smma_fast_kernel(Smma& s, const double* in, std::size_t n, double* out, std::size_t out_n);

}  // namespace brenzo::core
