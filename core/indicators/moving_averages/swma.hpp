// Sine-weighted moving average: the window weighted by one arch of a sine.
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct Swma {
    Ring<double> window;
    std::vector<double> weights;  // w[0] pairs with the oldest value
    std::size_t period_ = 1;
    double weight_sum = 0.0;

    static Result<Swma> create(std::size_t period);
    std::optional<double> update(double x);
    void reset() { window.clear(); }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
};

}  // namespace brenzo::core
