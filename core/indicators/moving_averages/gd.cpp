#include "core/indicators/moving_averages/gd.hpp"

#include "core/traits.hpp"

namespace brenzo::core {

Result<Gd> Gd::create(std::size_t period, double v) {
    if (Status e = check_period(period)) return *e;
    if (!(is_finite(v) && v >= 0.0 && v <= 1.0))
        return CoreError::invalid_period("GD volume factor must be a finite value in [0.0, 1.0]");
    return Gd{period, v, ExponentialAverage(period), ExponentialAverage(period)};
}

std::optional<double> Gd::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    const std::optional<double> a = e1.level_step(x);
    if (!a || !is_finite(*a)) return std::nullopt;
    const std::optional<double> b = e2.level_step(*a);
    if (!b) return std::nullopt;
    // Equal averages answer their value: e (1 + v) - e v is e.
    if (*a == *b) return *a;
    return *a * (1.0 + v) - *b * v;
}


}  // namespace brenzo::core
