/*
 * Reads three interpolated quantiles from one sorted window of the last `period` finite values, so
 * the lines come from the same data.
 */
#include "core/indicators/bands/quartile_bands.hpp"

#include <algorithm>
#include <cmath>

#include "core/indicators/statistics/rolling_quantile.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<QuartileBands> QuartileBands::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return QuartileBands{SortedWindow(period)};
}

std::optional<std::array<double, 3>> QuartileBands::update(double x) {
    // A non-finite value leaves the window as it was and gets no bands, even when the window is
    // already full.
    if (!is_finite(x)) return std::nullopt;
    window.push(x);
    if (!window.full()) return std::nullopt;
    const auto s = window.sorted();
    return std::array<double, 3>{interpolated_quantile(s, 0.75), interpolated_quantile(s, 0.5),
                                 interpolated_quantile(s, 0.25)};
}

}  // namespace brenzo::core
