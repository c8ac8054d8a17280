/*
 * Takes the median of the last `period` finite values from a sorted window, then the median of
 * their absolute distances to it, which times the multiplier gives the half-width.
 */
#include "core/indicators/bands/median_channel.hpp"

#include <algorithm>
#include <cmath>

#include "core/indicators/bands/quartile_bands.hpp"
#include "core/indicators/statistics/rolling_quantile.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<MedianChannel> MedianChannel::create(std::size_t period, double multiplier) {
    if (Status e = check_period(period)) return *e;
    if (Status e = check_multiplier(multiplier)) return *e;
    MedianChannel m;
    m.window = SortedWindow(period);
    m.deviations.reserve(period);
    m.multiplier = multiplier;
    return m;
}

std::optional<std::array<double, 3>> MedianChannel::update(double x) {
    // Returning before the push means a NaN or infinity neither displaces an older value nor
    // enters the sorted window.
    if (!is_finite(x)) return std::nullopt;
    window.push(x);
    if (!window.full()) return std::nullopt;
    const auto s = window.sorted();
    const double med = interpolated_quantile(s, 0.5);
    sorted_abs_deviations(s, med, deviations);
    // For 1, 2, 3, 4, 9 the median is 3 and the sorted distances are 0, 1, 1, 2, 6, so d is 1; a
    // multiplier of 2 gives 5, 3, 1.
    const double d = interpolated_quantile(deviations, 0.5);
    return std::array<double, 3>{med + d * multiplier, med, med - d * multiplier};
}

}  // namespace brenzo::core
