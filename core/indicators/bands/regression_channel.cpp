/*
 * Refits a least-squares line to the whole window, with the oldest value at x = 0 and the newest
 * at x = n - 1, and returns the line's newest end with a band on each side. `create` works out the
 * sums over x once, since they depend only on the period, and `update` relies on them.
 */
#include "core/indicators/bands/regression_channel.hpp"

#include <cmath>

#include "core/traits.hpp"

namespace brenzo::core {

Result<RegressionChannel> RegressionChannel::create(Kind kind, std::size_t period, double multiplier) {
    const bool se = kind == Kind::StandardError;
    // A slope needs two points, as the denominator in `update` is zero for n = 1; the standard
    // error divides by n - 2 and so needs a third.
    if (period < (se ? 3u : 2u))
        return CoreError::invalid_period(se ? "standard error bands need period >= 3"
                                            : "linear regression channel needs period >= 2");
    if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    if (Status e = check_multiplier(multiplier)) return *e;
    RegressionChannel r;
    r.window = Ring<double>(period);
    r.period = period;
    r.multiplier = multiplier;
    r.kind = kind;
    const double n = static_cast<double>(period);
    const double b = (n - 1.0) * n;
    r.sum_x = b * 0.5;
    // Closed forms over 0 .. n - 1: for n = 5, b is 20, sum_x is 10 and sum_xx is 9 * 20 / 6 = 30.
    r.sum_xx = ((2.0 * n - 1.0) * b) / 6.0;
    return r;
}

std::optional<std::array<double, 3>> RegressionChannel::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    if (window.full()) window.pop_front();
    window.push_back(x);
    if (!window.full()) return std::nullopt;
    const double n = static_cast<double>(period);
    // Starting from -0.0 preserves the sign of a window of negative zeros, which 0.0 would lose.
    double total = -0.0;
    for (std::size_t i = 0; i < period; ++i) total = total + window[i];
    const double m = total / n;
    // The fit runs on distances from the mean, which keeps the sums small for large, close values.
    // In exact arithmetic sy would be zero; carrying it takes in the rounding left in m.
    double sxy = 0.0, sy = 0.0;
    for (std::size_t i = 0; i < period; ++i) {
        const double e = window[i] - m;
        sxy = sxy + e * static_cast<double>(i);
        sy = sy + e;
    }
    const double b = (sxy * n - sy * sum_x) / (sum_xx * n - sum_x * sum_x);
    const double a = (sy - sum_x * b) / n;
    double ss = 0.0;
    for (std::size_t i = 0; i < period; ++i) {
        const double r = (window[i] - m) - (static_cast<double>(i) * b + a);
        ss = ss + r * r;
    }
    // Adds the mean back: for 1, 2, 3, m is 2, b is 1 and a is -1, so e is 2 * 1 + (2 - 1) = 3.
    const double e = (n - 1.0) * b + (m + a);
    const double d = kind == Kind::LinReg ? n : n - 2.0;
    const double w = std::sqrt(ss / d) * multiplier;
    return std::array<double, 3>{e + w, e, e - w};
}


}  // namespace brenzo::core
