/*
 * Keeps the accepted inputs sorted, so the median is read by index once the window fills.
 */
#include "core/indicators/moving_averages/median_ma.hpp"

#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

std::optional<double> median_ma_step(MedianMaState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    s.window.push(x);
    if (!s.window.full()) {
        s.value.reset();
        return std::nullopt;
    }
    const std::size_t m = s.period / 2;
    // Period 5 reads index 2; period 4 takes the midpoint of indices 1 and 2.
    const double med = s.period % 2 == 1 ? s.window[m] : midpoint(s.window[m - 1], s.window[m]);
    s.value = med;
    return med;
}

Result<MedianMa> MedianMa::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return MedianMa{std::nullopt, SortedWindow(period), period};
}


}  // namespace brenzo::core
