// Time series forecast: the rolling regression line one bar beyond the newest
// point. Shared by TSF and TsfOscillator.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/linreg.hpp"
#include "core/indicators/statistics/regression_indicator.hpp"

namespace brenzo::core {

// Pushes x; once the window is full answers the line's value at x = n.
std::optional<double> regression_forecast_step(RollingRegression& r, double x);

struct Tsf : RegressionWindowIndicator {
    static Result<Tsf> create(std::size_t period) {
        return regression_indicator<Tsf>(period, "time series forecast needs period >= 2");
    }
    std::optional<double> update(double x) { return regression_forecast_step(r, x); }
    void batch(const double* x, std::size_t n, double* out, std::size_t out_len) {
        assert_batch_lengths(n, out_len);
        regression_batch(r, x, n, out, RegressionReadout::Forecast, [&](double v) { return update(v); });
    }
};

}  // namespace brenzo::core
