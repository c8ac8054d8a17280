// The per-bar prices and flows of the volume family.
#pragma once

namespace brenzo::core {

// ((high + low) + close) / 3.0: a division, never a multiplication by a third.
inline double typical_price(double high, double low, double close) { return ((high + low) + close) / 3.0; }

// Money-flow volume: ((close - low) - (high - close)) / (high - low) * volume,
// and 0.0 without a division for a bar of zero range.
inline double money_flow_volume(double high, double low, double close, double volume) {
    const double range = high - low;
    if (range == 0.0) return 0.0;
    return ((close - low) - (high - close)) / range * volume;
}

}  // namespace brenzo::core
