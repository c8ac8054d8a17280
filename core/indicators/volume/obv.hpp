// On-balance volume: the volume added on an up-close, subtracted on a
// down-close; an unchanged close and the first bar leave the line.
#pragma once
#include "core/indicators/volume/close_volume_line.hpp"

namespace brenzo::core {

// Without branches (the direction of the close is unpredictable; the
// selections compile to masks): the line plus +volume, -volume or +0.0. The
// line is never -0.0 (it starts at +0.0 and only a sum of two -0.0 is -0.0),
// so adding +0.0 leaves it bit for bit.
struct ObvMove {
    static double amount(double close, double prev, double volume) {
        return (close > prev ? volume : 0.0) + (close < prev ? -volume : 0.0);
    }
    static double apply(double line, double close, double prev, double volume) {
        return line + amount(close, prev, volume);
    }
};
using Obv = CloseVolumeLine<ObvMove>;

}  // namespace brenzo::core
