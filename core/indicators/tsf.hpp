// Time series forecast: the rolling regression line one bar beyond the newest
// point. Shared by TSF and TsfOscillator.
#pragma once
#include <optional>

#include "core/indicators/linreg.hpp"

namespace brenzo::core {

// Pushes x; once the window is full answers the line's value at x = n.
std::optional<double> regression_forecast_step(RollingRegression& r, double x);

}  // namespace brenzo::core
