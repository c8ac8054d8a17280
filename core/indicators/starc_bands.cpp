/*
 * Builds three bands per candle: the mean of closes, and that mean plus and minus a multiple of
 * the ATR.
 */
#include "core/indicators/starc_bands.hpp"

#include "core/indicators/atr_bands.hpp"

namespace brenzo::core {

Result<StarcBands> StarcBands::create(std::size_t sma_period, std::size_t atr_period, double multiplier) {
    if (Status e = check_multiplier(multiplier)) return *e;
    if (Status e = check_period(sma_period)) return *e;
    if (Status e = check_period(atr_period)) return *e;
    StarcBands b;
    b.mean = RunningMean(sma_period);
    b.atr = AtrState(atr_period);
    b.multiplier = multiplier;
    return b;
}

std::optional<std::array<double, 3>> StarcBands::update(const Candle& c) {
    // Both states step before either result is tested; returning early between them would make one
    // miss candles. Mean 100, range 2 and multiplier 1.5 give 103, 100, 97.
    const std::optional<double> m = mean.step(c.close);
    const std::optional<double> range = atr_step(atr, c.high, c.low, c.close);
    if (!range || !m) return std::nullopt;
    const double d = *range * multiplier;
    return std::array<double, 3>{*m + d, *m, *m - d};
}

}  // namespace brenzo::core
