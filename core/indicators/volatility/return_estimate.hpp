// The state the estimators fed the log returns of accepted prices share:
// the price before and the last answer, and for those that keep a running
// sum of terms over a window of returns, the window and the sum.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/return_window.hpp"
#include "core/indicators/statistics/log_return.hpp"

namespace brenzo::core {

struct ReturnEstimate {
    PriceReturns prices;
    std::optional<double> last;

    // v as this step's answer, kept as the last one.
    std::optional<double> answer(double v) {
        last = v;
        return v;
    }
    void reset() {
        prices.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
};

// The last `period` returns and a running sum of a term over them, which the
// estimator re-sums exactly after about `period` terms; `terms` counts the
// terms added since the last re-sum. The warm-up: the price before the first
// return and the window's returns.
struct ReturnSumWindow : ReturnEstimate {
    ReturnWindow window;
    double sum = 0.0;
    std::size_t terms = 0;

    // The sum, a rounding below zero taken as zero.
    double clamped_sum() const { return sum >= 0.0 ? sum : 0.0; }
    void reset() {
        ReturnEstimate::reset();
        window.reset();
        sum = 0.0;
        terms = 0;
    }
    std::size_t warmup_period() const { return window.period() + 1; }
    std::size_t period() const { return window.period(); }
};

}  // namespace brenzo::core
