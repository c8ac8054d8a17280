// The frame of the per-candle transforms: a value of the candle alone, with
// the ready flag as the only state.
#pragma once
#include <cstddef>

#include "core/indicators/input_frame.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Self::value(open, high, low, close).
template <class Self>
struct CandleTransform : Stateless<Self> {
    double update(const Candle& c) {
        this->seen = true;
        return Self::value(c.open, c.high, c.low, c.close);
    }
};

// a / b, or +0.0 when b is zero (either sign).
inline double ratio_or_zero(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

}  // namespace brenzo::core
