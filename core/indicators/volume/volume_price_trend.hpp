// Volume-price trend: the volume weighted by the relative change of the close,
// volume * ratio + line as a separate multiply and add; a previous close of
// zero (either sign) gives the ratio 0.0.
#pragma once
#include "core/indicators/volume/close_volume_line.hpp"

namespace brenzo::core {

struct VolumePriceTrendMove {
    static double apply(double line, double close, double prev, double volume) {
        const double ratio = prev != 0.0 ? (close - prev) / prev : 0.0;
        return volume * ratio + line;
    }
};
using VolumePriceTrend = CloseVolumeLine<VolumePriceTrendMove>;

}  // namespace brenzo::core
