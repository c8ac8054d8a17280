// The contract surface shared by the indicators over one rolling regression
// window (end point, forecast, slope, angle, intercept, r squared).
#pragma once
#include <cstddef>

#include "core/blocks/linreg.hpp"
#include "core/blocks/period_checks.hpp"

namespace brenzo::core {

struct RegressionWindowIndicator {
    RollingRegression r;

    void reset() { r.reset(); }
    bool is_ready() const { return r.full(); }
    std::size_t warmup_period() const { return r.period; }
    std::size_t period() const { return r.period; }
};

// Builds an indicator D over a window of `period` values (at least 2, with
// the class's own message below that).
template <class D>
Result<D> regression_indicator(std::size_t period, const char* minimum_message) {
    if (Status e = check_min_period(period, 2, minimum_message)) return *e;
    return D{{RollingRegression(period)}};
}

}  // namespace brenzo::core
