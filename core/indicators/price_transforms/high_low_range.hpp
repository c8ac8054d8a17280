// The range relative to the close, (high - low) / close; 0 when the close is
// zero.
#pragma once
#include "core/indicators/price_transforms/candle_transform.hpp"

namespace brenzo::core {

struct HighLowRange : CandleTransform<HighLowRange> {
    static double value(double, double h, double l, double c) { return ratio_or_zero(h - l, c); }
};

}  // namespace brenzo::core
