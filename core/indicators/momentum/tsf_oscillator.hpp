// Forecast oscillators: the percent distance of the newest value from a
// rolling least-squares line, taken one bar ahead (TsfOscillator) or at the
// newest point (CFO). A zero input cannot be divided by and repeats the last
// value (None before there is one).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/linreg.hpp"
#include "core/indicators/statistics/tsf.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

template <bool Forecast>
struct RegressionOscillator {
    std::uint64_t has_value = 0;
    double value = 0.0;
    RollingRegression regression;
    std::size_t period_;

    static Result<RegressionOscillator> create(std::size_t period) {
        if constexpr (Forecast) {
            if (period < 2) return CoreError::invalid_period("TSF oscillator needs period >= 2");
            if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        } else {
            if (period == 0) return CoreError::period_zero();
            if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
            if (period == 1) return CoreError::invalid_period("linear regression needs period >= 2");
        }
        return RegressionOscillator{0, 0.0, RollingRegression(period), period};
    }
    // A non-finite x is refused by the regression's push.
    std::optional<double> update(double x) {
        std::optional<double> line =
            Forecast ? regression_forecast_step(regression, x) : regression_endpoint_step(regression, x);
        if (!line) return std::nullopt;
        if (x != 0.0) {
            value = ((x - *line) * 100.0) / x;
            has_value = 1;
            return value;
        }
        if (has_value) return value;
        return std::nullopt;
    }
    void reset() {
        regression.reset();
        has_value = 0;
    }
    bool is_ready() const { return has_value != 0; }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }
};

using TsfOscillator = RegressionOscillator<true>;
}  // namespace brenzo::core
