/*
 * Places bands at a multiple of the average true range above and below the close, with no output
 * until that average is seeded.
 */
#include "core/indicators/atr_bands.hpp"


namespace brenzo::core {

Result<AtrBands> AtrBands::create(std::size_t period, double multiplier) {
    if (Status e = check_multiplier(multiplier)) return *e;
    if (Status e = check_period(period)) return *e;
    AtrBands b;
    b.atr = AtrState(period);
    b.multiplier = multiplier;
    return b;
}

std::optional<std::array<double, 3>> AtrBands::update(const Candle& c) {
    const std::optional<double> range = atr_step(atr, c.high, c.low, c.close);
    if (!range) return std::nullopt;
    // With a range of 2, a multiplier of 3 and a close of 100, the bands are 106, 100 and 94.
    const double d = *range * multiplier;
    return std::array<double, 3>{c.close + d, c.close, c.close - d};
}


}  // namespace brenzo::core
