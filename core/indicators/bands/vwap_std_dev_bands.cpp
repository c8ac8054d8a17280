/*
 * Adds each bar to running volume-weighted sums of the typical price's distance from the first
 * bar's and of that distance squared, then derives the mean and deviation from them.
 */
#include "core/indicators/bands/vwap_std_dev_bands.hpp"

#include <cmath>

#include "core/numeric.hpp"

namespace brenzo::core {

Result<VwapStdDevBands> VwapStdDevBands::create(double multiplier) {
    if (Status e = check_multiplier(multiplier)) return *e;
    return VwapStdDevBands{multiplier};
}

std::optional<std::array<double, 4>> VwapStdDevBands::update(const Candle& c) {
    const double tp = typical_price(c.high, c.low, c.close);
    if (!anchored) {
        // Measuring from the first price keeps the squares small, so the subtraction in `var`
        // loses less precision than with whole prices.
        anchor = tp;
        anchored = true;
    }
    const double d = tp - anchor;
    s1 = s1 + d * c.volume;
    s2 = s2 + (d * d) * c.volume;
    volume = volume + c.volume;
    // Without volume there is no average to divide out, though the anchor is already set.
    if (volume == 0.0) return std::nullopt;
    has_value = true;
    const double mean = s1 / volume;
    const double var = s2 / volume - mean * mean;
    // Rounding can leave the variance slightly below zero, where the square root would be NaN.
    const double sd = var > 0.0 ? std::sqrt(var) : 0.0;
    const double middle = anchor + mean;
    return std::array<double, 4>{middle + multiplier * sd, middle, middle - multiplier * sd, sd};
}


}  // namespace brenzo::core
