/*
 * Smooths its input with a factor that grows with the size of the oscillator: update feeds
 * cmo_step first and, once that answers, blends the input into the stored value.
 */
#include "core/indicators/moving_averages/vidya.hpp"

#include <cmath>

#include "core/traits.hpp"

namespace brenzo::core {

Result<Vidya> Vidya::create(std::size_t period, std::size_t cmo_period) {
    if (period == 0) return CoreError::period_zero();
    if (Status e = check_period(cmo_period)) return *e;
    Vidya v;
    v.cmo = CmoState(cmo_period);
    v.period = period;
    v.cmo_period = cmo_period;
    v.alpha = 2.0 / (static_cast<double>(period) + 1.0);
    return v;
}

std::optional<double> Vidya::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    const std::optional<double> osc = cmo_step(cmo, x);
    if (!osc) return std::nullopt;
    const double k = (std::fabs(*osc) / 100.0) * alpha;
    // The first answer blends x with itself, so the average starts at x, up to rounding, whatever
    // k is.
    const double prev = value ? *value : x;
    const double v = ((1.0 - k) * prev) + (x * k);
    value = v;
    return v;
}


}  // namespace brenzo::core
