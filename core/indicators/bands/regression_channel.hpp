// Regression channels: the least-squares line through the last n values, its
// value at the newest bar, and a band of the residual spread around it, with
// divisor n (LinRegChannel) or n - 2 (StandardErrorBands). Refitted from the
// whole window on every value: no running sums.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct RegressionChannel {
    enum class Kind { LinReg, StandardError };
    Ring<double> window;
    std::size_t period = 20;
    double multiplier = 2.0;
    double sum_x = 0.0;
    double sum_xx = 0.0;
    Kind kind = Kind::LinReg;

    static Result<RegressionChannel> create(Kind kind, std::size_t period, double multiplier);
    std::optional<std::array<double, 3>> update(double x);
    void reset() { window.clear(); }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return period; }
};

}  // namespace brenzo::core
