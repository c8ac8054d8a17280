/*
 * Evaluates the regression line at x = period, one step past the newest point at period - 1, once
 * the window is full.
 */
#include "core/indicators/statistics/tsf.hpp"

namespace brenzo::core {

std::optional<double> regression_forecast_step(RollingRegression& r, double x) {
    if (!r.push(x) || !r.full()) return std::nullopt;
    const RegressionLine line = regression_line(r);
    return (line.slope * static_cast<double>(r.period)) + line.intercept;
}

}  // namespace brenzo::core
