#include "core/indicators/moving_averages/zlema.hpp"

#include <cmath>

#include "core/traits.hpp"

namespace brenzo::core {

namespace {
// fma(x, 2, -y): 2x is exact wherever it is finite, so the fused form's one
// rounding is the plain difference's there; the library call only where 2x
// overflows.
inline double twice_less(double x, double y) {
    const double t = x + x;
    if (!is_finite(t)) [[unlikely]]
        return std::fma(x, 2.0, -y);
    return t - y;
}
}  // namespace

std::optional<double> zlema_step(ZeroLagState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (s.recent.full()) {
        s.recent.replace_front(x);
    } else {
        s.recent.push_back(x);
        if (!s.recent.full()) return std::nullopt;
    }
    const double z = twice_less(x, s.recent.front());
    if (!is_finite(z)) return std::nullopt;
    return s.avg.level_step(z);
}

Result<Zlema> Zlema::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Zlema{ZeroLagState(period)};
}


}  // namespace brenzo::core
