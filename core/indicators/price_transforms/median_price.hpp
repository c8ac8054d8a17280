// The median price: the overflow-safe midpoint of high and low.
#pragma once
#include "core/indicators/price_transforms/candle_transform.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct MedianPrice : CandleTransform<MedianPrice>, PriceTransformColumns<MedianPrice, 2> {
    static double value(double, double h, double l, double) { return midpoint(h, l); }
    // Where (high + low) * 0.5 is finite it is the midpoint (halving commutes
    // with rounding away from the subnormals); where it overflows the row is
    // redone with the midpoint.
    static double fused(double, double h, double l, double) { return (h + l) * 0.5; }
};

}  // namespace brenzo::core
