// The weighted close: (high + low + 2 * close) / 4.
#pragma once
#include "core/indicators/price_transforms/candle_transform.hpp"

namespace brenzo::core {

struct WeightedClose : CandleTransform<WeightedClose>, PriceTransformColumns<WeightedClose, 3> {
    static double value(double, double h, double l, double c) { return ((h + l) + (c + c)) * 0.25; }
};

}  // namespace brenzo::core
