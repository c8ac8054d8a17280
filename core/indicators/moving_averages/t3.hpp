// Tillson's T3: six chained exponential averages and a weighted sum of the
// third to sixth.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct T3 {
    std::optional<double> last;
    std::array<ExponentialAverage, 6> e;
    std::size_t period_ = 1;
    double v = 0.7;
    double c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0;  // weights of e6, e5, e4, e3

    static Result<T3> create(std::size_t period, double v);
    std::optional<double> update(double x);
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() {
        last.reset();
        for (ExponentialAverage& a : e) a.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 6 * period_ - 5; }
    std::size_t period() const { return period_; }
    double volume_factor() const { return v; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
