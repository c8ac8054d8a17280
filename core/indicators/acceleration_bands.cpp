/*
 * Turns each bar into a widened high, its close and a narrowed low, and feeds them to three
 * running means of equal period. No output appears until all three means have a value.
 */
#include "core/indicators/acceleration_bands.hpp"

#include <cmath>


namespace brenzo::core {

Result<AccelerationBands> AccelerationBands::create(std::size_t period, double factor) {
    if (Status e = check_multiplier(factor)) return *e;
    if (Status e = check_period(period)) return *e;
    AccelerationBands a;
    a.upper = RunningMean(period);
    a.middle = RunningMean(period);
    a.lower = RunningMean(period);
    a.factor = factor;
    return a;
}

std::optional<std::array<double, 3>> AccelerationBands::update(const Candle& c) {
    const double s = c.high + c.low;
    // A zero sum would divide by zero, so the width becomes 0 and both factors 1. For high 12, low
    // 8 and factor 4, w is 0.2, giving 21.6 and 1.6.
    const double w = s != 0.0 ? (c.high - c.low) / s : 0.0;
    const double up = std::fma(factor, w, 1.0);
    const double down = std::fma(-factor, w, 1.0);
    const std::optional<double> u = upper.step(c.high * up);
    const std::optional<double> m = middle.step(c.close);
    const std::optional<double> l = lower.step(c.low * down);
    if (!u || !m || !l) return std::nullopt;
    return std::array<double, 3>{*u, *m, *l};
}


}  // namespace brenzo::core
