// AVGPRICE: the mean of open, high, low and close, summed in that order.
#pragma once
#include "core/indicators/price_transforms/candle_transform.hpp"

namespace brenzo::core {

struct Avgprice : CandleTransform<Avgprice>, PriceTransformColumns<Avgprice, 4> {
    static double value(double o, double h, double l, double c) { return (((o + h) + l) + c) * 0.25; }
};

}  // namespace brenzo::core
