// CandleVolume: the bar's body (close - open, negative for a falling bar) and
// its volume width.
#pragma once
#include "core/indicators/volume/volume_shaped_bar.hpp"

namespace brenzo::core {

struct BarBody {
    static double first(const Candle& c) { return c.close - c.open; }
    // Columns open and close: the bar spans the two.
    static Candle bar(double open, double close, double volume) {
        return Candle{open, open < close ? close : open, close < open ? close : open, close, volume, 0};
    }
    static bool block_ok(const double* o, const double* c, const double* v, std::size_t m) {
        return valid_two_price_block(o, c, v, m);
    }
};
using CandleVolume = VolumeShapedBar<BarBody>;

}  // namespace brenzo::core
