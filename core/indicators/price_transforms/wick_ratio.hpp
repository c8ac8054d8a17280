// The upper wick minus the lower wick over the range, from -1 to +1; 0 for a
// candle without range.
#pragma once
#include <algorithm>

#include "core/indicators/price_transforms/candle_transform.hpp"

namespace brenzo::core {

struct WickRatio : CandleTransform<WickRatio> {
    static double value(double o, double h, double l, double c) {
        const double upper = h - std::max(o, c);
        const double lower = std::min(o, c) - l;
        return ratio_or_zero(upper - lower, h - l);
    }
};

}  // namespace brenzo::core
