// Equivolume: the bar's height (high - low) and its volume width.
#pragma once
#include "core/indicators/volume/volume_shaped_bar.hpp"

namespace brenzo::core {

struct BarHeight {
    static double first(const Candle& c) { return c.high - c.low; }
    // Columns high and low: the bar takes the low as open and close.
    static Candle bar(double high, double low, double volume) { return Candle{low, high, low, low, volume, 0}; }
    static bool block_ok(const double* h, const double* l, const double* v, std::size_t m) {
        return valid_hlcv_block(h, l, l, v, m);
    }
};
using Equivolume = VolumeShapedBar<BarHeight>;

}  // namespace brenzo::core
