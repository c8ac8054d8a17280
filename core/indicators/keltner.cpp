/*
 * Places two lines around an exponential average of the close, each a multiple of the average true
 * range away, after checking the multiplier and both periods.
 */
#include "core/indicators/keltner.hpp"


namespace brenzo::core {

Result<Keltner> Keltner::create(std::size_t ema_period, std::size_t atr_period, double multiplier) {
    if (Status e = check_multiplier(multiplier)) return *e;
    if (Status e = check_period(ema_period)) return *e;
    if (Status e = check_period(atr_period)) return *e;
    Keltner k;
    k.middle = ExponentialAverage(ema_period);
    k.atr = AtrState(atr_period);
    k.multiplier = multiplier;
    return k;
}

std::optional<std::array<double, 3>> Keltner::update(const Candle& c) {
    // Both averages take the candle before either is tested, so neither falls behind during
    // warm-up.
    const std::optional<double> mid = middle.step(c.close);
    const std::optional<double> range = atr_step(atr, c.high, c.low, c.close);
    if (!range || !mid) return std::nullopt;
    const double d = *range * multiplier;
    return std::array<double, 3>{*mid + d, *mid, *mid - d};
}


}  // namespace brenzo::core
