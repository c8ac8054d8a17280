/*
 * Averages the first inputs into a seed, then moves that average by a fraction of each new gap;
 * non-finite inputs change nothing.
 */
#include "core/indicators/moving_averages/mcginley_dynamic.hpp"

#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<McGinleyDynamic> McGinleyDynamic::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    McGinleyDynamic m;
    m.period_ = period;
    return m;
}

std::optional<double> McGinleyDynamic::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    if (md) {
        const double m = *md;
        if (x > 0.0 && m > 0.0) {
            const double r = x / m;
            const double k = static_cast<double>(period_) * 0.6;
            // For period 10, average 100 and input 110, d is 1.1^4 * 6 = 8.78, so the average
            // rises by about 1.14.
            const double d = ((r * r) * (r * r)) * k;
            md = m + (x - m) / d;
        }
        return md;
    }
    seed_level = next_seed_level(seed_level, x, seed_count);
    ++seed_count;
    seed_sum = x + seed_sum;
    if (seed_count == period_) {
        md = level_mean(seed_sum, seed_level, seed_count);
        return md;
    }
    return std::nullopt;
}


}  // namespace brenzo::core
