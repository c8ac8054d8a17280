// DeMark's X value of a bar: high, low and close weighted by the relation of
// close to open (the open only chooses the case).
#pragma once
#include "core/ohlcv.hpp"

namespace brenzo::core {

inline double demark_x(const Candle& c) {
    if (c.close < c.open) return c.close + ((c.low + c.low) + c.high);
    if (c.close > c.open) return c.close + ((c.high + c.high) + c.low);
    return (c.close + c.close) + (c.low + c.high);
}

}  // namespace brenzo::core
