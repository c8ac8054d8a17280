// Arnaud Legoux moving average: a Gaussian-weighted mean of the window.
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct Alma {
    std::optional<double> value;
    std::vector<double> weights;  // normalised; index 0 pairs with the oldest value
    Ring<double> recent;
    std::size_t period_ = 1;
    double offset_ = 0.85;
    double sigma_ = 6.0;

    static Result<Alma> create(std::size_t period, double offset, double sigma);
    std::optional<double> update(double x);
    void reset() {
        value.reset();
        recent.clear();
    }
    bool is_ready() const { return value.has_value(); }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
    double offset() const { return offset_; }
    double sigma() const { return sigma_; }
};

}  // namespace brenzo::core
