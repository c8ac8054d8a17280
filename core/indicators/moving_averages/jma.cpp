/*
 * Derives the smoothing factors once in create, then runs a recursive filter whose last answer
 * feeds back into the next. A non-finite input answers nothing and changes no state.
 */
#include "core/indicators/moving_averages/jma.hpp"

#include <algorithm>
#include <cmath>

#include "core/traits.hpp"

namespace brenzo::core {

Result<Jma> Jma::create(std::size_t period, double phase, std::uint32_t power) {
    if (Status e = check_period(period)) return *e;
    if (!is_finite(phase)) return CoreError::invalid_period("JMA phase must be a finite value");
    if (power < 1 || power > 4) return CoreError::invalid_period("JMA power must be in 1..=4");
    Jma j;
    const double n = static_cast<double>(period);
    // Period 1 gives t = 0, so beta and alpha are 0 and the filter follows its input, up to
    // rounding.
    const double t = (n - 1.0) * 0.45;
    j.period = period;
    j.phase = phase;
    j.beta = t / (2.0 + t);
    j.alpha = std::pow(j.beta, static_cast<double>(power));
    // Phase 0 gives 1.5; phases beyond -100 and 100 are held at 0.5 and 2.5.
    j.phase_ratio = std::min(2.5, std::max(0.5, phase / 100.0 + 1.5));
    j.power = power;
    return j;
}

std::optional<double> Jma::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    if (!value) {
        ma1 = x;
        value = x;
        return x;
    }
    const double prev = *value;
    const double oma = 1.0 - alpha;
    ma1 = (ma1 * alpha) + (x * oma);
    det0 = (beta * det0) + ((1.0 - beta) * (x - ma1));
    det1 = ((alpha * alpha) * det1) + ((((det0 * phase_ratio) + ma1) - prev) * oma) * oma;
    value = prev + det1;
    return value;
}


}  // namespace brenzo::core
