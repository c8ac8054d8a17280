/*
 * Builds a fixed table of bell-shaped weights once, then answers each full window with its
 * weighted sum. The table depends only on period, offset and sigma, so updates merely slide the
 * window and multiply. Non-finite inputs are dropped before they touch the window, leaving the
 * last value in place.
 */
#include "core/indicators/moving_averages/alma.hpp"

#include <cmath>

#include "core/traits.hpp"

namespace brenzo::core {

Result<Alma> Alma::create(std::size_t period, double offset, double sigma) {
    if (Status e = check_period(period)) return *e;
    if (!(is_finite(offset) && offset >= 0.0 && offset <= 1.0))
        return CoreError::invalid_period("ALMA offset must be a finite value in [0, 1]");
    if (!(is_finite(sigma) && sigma > 0.0))
        return CoreError::invalid_period("ALMA sigma must be a finite positive value");
    Alma a;
    const double n = static_cast<double>(period);
    // The peak's position in the window: period 9 with offset 0.85 puts it at 6.8, nearer the
    // newest value at index 8. With sigma 6 the width s is 1.5 and the divisor d is 4.5.
    const double m = (n - 1.0) * offset;
    const double s = n / sigma;
    const double d = (s + s) * s;
    a.weights.resize(period);
    double total = -0.0;
    for (std::size_t i = 0; i < period; ++i) {
        const double t = static_cast<double>(i) - m;
        a.weights[i] = std::exp(((-t) * t) / d);
        total = total + a.weights[i];
    }
    for (double& w : a.weights) w = w / total;
    a.recent = Ring<double>(period);
    a.period_ = period;
    a.offset_ = offset;
    a.sigma_ = sigma;
    return a;
}

std::optional<double> Alma::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    if (recent.full()) recent.pop_front();
    recent.push_back(x);
    if (!recent.full()) return std::nullopt;
    double r = 0.0;
    for (std::size_t i = 0; i < period_; ++i) r = r + weights[i] * recent[i];
    value = r;
    return r;
}


}  // namespace brenzo::core
