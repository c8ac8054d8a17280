// The body as a fraction of the range, |close - open| / (high - low); 0 for
// a candle without range.
#pragma once
#include <cmath>

#include "core/indicators/price_transforms/candle_transform.hpp"

namespace brenzo::core {

struct BodySizePct : CandleTransform<BodySizePct> {
    static double value(double o, double h, double l, double c) { return ratio_or_zero(std::fabs(c - o), h - l); }
};

}  // namespace brenzo::core
