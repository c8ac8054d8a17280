// The median price: the overflow-safe midpoint of high and low.
#pragma once
#include "core/indicators/candle_transform.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct MedianPrice : CandleTransform<MedianPrice> {
    static double value(double, double h, double l, double) { return midpoint(h, l); }
};

}  // namespace brenzo::core
