#include "core/indicators/moving_averages/zlema.hpp"

#include <cmath>

#include "core/traits.hpp"

namespace brenzo::core {

std::optional<double> zlema_step(ZeroLagState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (s.recent.full()) s.recent.pop_front();
    s.recent.push_back(x);
    if (!s.recent.full()) return std::nullopt;
    const double z = std::fma(x, 2.0, -s.recent.front());
    if (!is_finite(z)) return std::nullopt;
    return s.avg.level_step(z);
}

Result<Zlema> Zlema::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Zlema{ZeroLagState(period)};
}


}  // namespace brenzo::core
