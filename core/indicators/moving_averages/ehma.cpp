#include "core/indicators/moving_averages/ehma.hpp"

#include <cmath>

#include "core/traits.hpp"

namespace brenzo::core {

std::optional<double> ehma_step(EhmaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    const std::optional<double> h = s.half_ema.level_step(x);
    const std::optional<double> f = s.full_ema.level_step(x);
    if (!f || !h) return std::nullopt;
    const double d = (*h + *h) - *f;
    if (!is_finite(d)) return std::nullopt;
    return s.root_ema.level_step(d);
}

Result<Ehma> Ehma::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    const std::size_t half = period == 1 ? 1 : period / 2;
    std::size_t root = static_cast<std::size_t>(std::round(std::sqrt(static_cast<double>(period))));
    if (root == 0) root = 1;
    return Ehma{EhmaState{period, ExponentialAverage(half), ExponentialAverage(period), ExponentialAverage(root)}};
}


}  // namespace brenzo::core
