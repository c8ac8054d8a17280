// The candle's return from open to close, (close - open) / open; 0 when the
// open is zero.
#pragma once
#include "core/indicators/price_transforms/candle_transform.hpp"

namespace brenzo::core {

struct CloseVsOpen : CandleTransform<CloseVsOpen> {
    static double value(double o, double, double, double c) { return ratio_or_zero(c - o, o); }
};

}  // namespace brenzo::core
