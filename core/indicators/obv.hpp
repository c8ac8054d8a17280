// On-balance volume: the volume added on an up-close, subtracted on a
// down-close; an unchanged close and the first bar leave the line.
#pragma once
#include "core/indicators/close_volume_line.hpp"

namespace brenzo::core {

struct ObvMove {
    static double apply(double line, double close, double prev, double volume) {
        if (close > prev) return volume + line;
        if (close < prev) return line - volume;
        return line;
    }
};
using Obv = CloseVolumeLine<ObvMove>;

}  // namespace brenzo::core
