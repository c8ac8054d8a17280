// The typical price: (high + low + close) / 3, a division.
#pragma once
#include "core/indicators/price_transforms/candle_transform.hpp"

namespace brenzo::core {

struct TypicalPrice : CandleTransform<TypicalPrice>, PriceTransformColumns<TypicalPrice, 3> {
    static double value(double, double h, double l, double c) { return ((h + l) + c) / 3.0; }
};

}  // namespace brenzo::core
