/*
 * Averages a series with a weight that follows how directly it has moved: the net change across
 * the window over the sum of its absolute steps. Kama::create sizes the window and sets the two
 * weight limits, and batch runs kama_step over a column.
 */
#include "core/indicators/kama.hpp"

#include <cmath>
#include <limits>

#include "core/traits.hpp"

namespace brenzo::core {

std::optional<double> kama_step(KamaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    if (s.recent.full()) s.recent.pop_front();
    s.recent.push_back(x);
    if (!s.recent.full()) return std::nullopt;
    const Ring<double>& r = s.recent;
    double volatility = -0.0;
    for (std::size_t i = 1; i <= s.er_period; ++i) volatility = volatility + std::fabs(r[i] - r[i - 1]);
    // A flat window has no movement to divide by and takes the slowest weight.
    const double er = volatility == 0.0 ? 0.0 : std::fabs(x - r[0]) / volatility;
    // The ratio slides the weight between its limits: fast 2 and slow 30 give 2/31 at 0 and 2/3 at
    // 1, before squaring.
    const double sc = (s.fast_sc - s.slow_sc) * er + s.slow_sc;
    const double sq = sc * sc;
    // With no earlier average, the first one starts from the oldest value held.
    const double prev = s.value ? *s.value : r[0];
    const double v = sq * (x - prev) + prev;
    s.value = v;
    return v;
}

Result<Kama> Kama::create(std::size_t er_period, std::size_t fast, std::size_t slow) {
    if (er_period == 0 || fast == 0 || slow == 0) return CoreError::period_zero();
    if (fast >= slow) return CoreError::invalid_period("KAMA fast period must be strictly less than slow");
    // The window holds er_period + 1 values: that count must not wrap. Larger
    // windows than memory allows fail in the allocation (std::bad_alloc).
    if (er_period == std::numeric_limits<std::size_t>::max())
        return CoreError::invalid_period("KAMA er_period is too large");
    Kama k;
    k.state.recent = Ring<double>(er_period + 1);
    k.state.er_period = er_period;
    k.state.fast_sc = 2.0 / (static_cast<double>(fast) + 1.0);
    k.state.slow_sc = 2.0 / (static_cast<double>(slow) + 1.0);
    return k;
}

void Kama::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    default_batch_loop(in, n, out, out_n, [&](double x) { return kama_step(state, x); });
}

}  // namespace brenzo::core
