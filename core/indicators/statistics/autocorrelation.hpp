// Sample autocorrelation of the last `period` values at a fixed lag: the lag
// products about the window mean over the whole window's sum of squares.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/window_mean.hpp"
#include "core/indicators/statistics/value_ring_indicator.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Autocorrelation : ValueRingIndicator {
    std::size_t lag_ = 1;

    static Result<Autocorrelation> create(std::size_t period, std::size_t lag) {
        if (lag == 0) return CoreError::invalid_period("autocorrelation lag must be >= 1");
        // With period > lag a full window holds at least one pair of values `lag` apart.
        if (period <= lag) return CoreError::invalid_period("autocorrelation needs period > lag");
        if (Status e = check_window_limits(period)) return *e;
        return Autocorrelation{{Ring<double>(period)}, lag};
    }
    std::optional<double> update(double x);
    std::size_t lag() const { return lag_; }
};

// Recomputes the mean and both sums from the whole ring on every accepted value, so no rounding
// error carries over between calls, at a cost that grows with the period.
inline std::optional<double> autocorrelation_step(Autocorrelation& s, double x) {
    if (!s.accept(x)) return std::nullopt;
    const Ring<double>& w = s.ring;
    const std::size_t n = w.size();
    WindowMean sum(-0.0, w[0]);
    for (std::size_t i = 0; i < n; ++i) sum.add(w[i]);
    const double mean = sum.mean(n);
    double den = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = w[i] - mean;
        den = den + d * d;
    }
    double num = 0.0;
    // For the window 1, 2, 3, 4 and lag 1 the mean is 2.5, the products add to 0.75 - 0.25 + 0.75
    // = 1.25, den is 5 and the answer 0.25.
    for (std::size_t j = 0; j + s.lag_ < n; ++j) num = num + (w[j + s.lag_] - mean) * (w[j] - mean);
    // A window without spread answers 0 here, since 0 / 0 would be NaN.
    if (den == 0.0) return 0.0;
    return num / den;
}

inline std::optional<double> Autocorrelation::update(double x) { return autocorrelation_step(*this, x); }

}  // namespace brenzo::core
