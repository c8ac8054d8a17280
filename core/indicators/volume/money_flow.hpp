// The per-bar prices and flows of the volume family (typical_price: numeric).
#pragma once
#include "core/numeric.hpp"

namespace brenzo::core {

// Whether the prices of the bars with volume since a start have all been one
// (`level`): once two have come it stays mixed until the start is made again,
// so after that only a well-predicted test is left on the row.
struct OnePrice {
    double level = 0.0;
    bool seen = false;   // a bar with volume has come
    bool mixed = false;  // two prices have

    [[gnu::always_inline]] void take(double price, double volume) {
        if (mixed || volume == 0.0) [[likely]] return;
        mixed = seen && price != level;
        level = price;
        seen = true;
    }
};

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
