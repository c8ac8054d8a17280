// TSF, time series forecast: the least-squares line of the last `period`
// values one position past the newest.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/regression_indicator.hpp"
#include "core/indicators/tsf.hpp"

namespace brenzo::core {

struct Tsf : RegressionWindowIndicator {
    static Result<Tsf> create(std::size_t period) {
        return regression_indicator<Tsf>(period, "time series forecast needs period >= 2");
    }
    std::optional<double> update(double x) { return regression_forecast_step(r, x); }
};

}  // namespace brenzo::core
