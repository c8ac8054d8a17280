/*
 * Builds a fixed table of sine weights in create and slides a full window of finite inputs over it
 * in update.
 */
#include "core/indicators/moving_averages/swma.hpp"

#include <cmath>

#include "core/traits.hpp"

namespace brenzo::core {

Result<Swma> Swma::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    Swma s;
    s.window = Ring<double>(period);
    s.weights.resize(period);
    const double n1 = static_cast<double>(period) + 1.0;
    double sum = -0.0;
    for (std::size_t i = 0; i < period; ++i) {
        // Dividing by period + 1 keeps both ends above zero: period 3 gives about 0.707, 1, 0.707.
        s.weights[i] = std::sin(((static_cast<double>(i) + 1.0) * 3.141592653589793) / n1);
        sum = sum + s.weights[i];
    }
    s.period_ = period;
    s.weight_sum = sum;
    return s;
}

std::optional<double> Swma::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    // Makes room first, so the window never exceeds period_ values.
    if (window.full()) window.pop_front();
    window.push_back(x);
    if (!window.full()) return std::nullopt;
    double acc = -0.0;
    for (std::size_t i = 0; i < period_; ++i) acc = window[i] * weights[i] + acc;
    return acc / weight_sum;
}


}  // namespace brenzo::core
