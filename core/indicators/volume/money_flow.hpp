// The per-bar prices and flows of the volume family.
#pragma once

namespace brenzo::core {

// Two averages of a flow and of its volume over more than one bar shrink by
// the same factor on every bar without volume, so their ratio stays what it
// was. Below this size they
// are about to leave the normal range of floats, where each step rounds away
// their bits and the ratio would be made of what is left: a bar without
// volume then holds the last ratio instead. (Above it, a quotient is off by
// at most 2^-105 of the ratio's scale.)
inline constexpr double SHRUNK_VOLUME_AVERAGE = 0x1p-969;

// ((high + low) + close) / 3.0: a division, never a multiplication by a third.
inline double typical_price(double high, double low, double close) { return ((high + low) + close) / 3.0; }

// Money-flow volume: ((close - low) - (high - close)) / (high - low) * volume,
// and 0.0 without a division for a bar of zero range. A valid bar whose range
// overflows (high and low near the float limit with opposite signs) is placed
// on its halved prices instead, where every difference is finite; the place
// in the range is the same, and every other bar keeps the plain formula.
inline double money_flow_volume(double high, double low, double close, double volume) {
    const double range = high - low;
    if (range == 0.0) return 0.0;
    if (range - range != 0.0) [[unlikely]] {
        const double h = high * 0.5, l = low * 0.5, c = close * 0.5;
        return ((c - l) - (h - c)) / (h - l) * volume;
    }
    return ((close - low) - (high - close)) / range * volume;
}

}  // namespace brenzo::core
