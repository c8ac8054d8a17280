// The period rules shared by the classes: the zero test of several periods
// at once, and the window rule of classes with a minimum length of their own.
#pragma once
#include <cstddef>

#include "core/ohlcv.hpp"

namespace brenzo::core {

// The zero-period error when any of the periods is zero.
template <class... P>
Status check_periods(P... periods) {
    if (((periods == 0) || ...)) return CoreError::period_zero();
    return std::nullopt;
}

// Below the minimum (zero included) the class's message, then the MAX_PERIOD
// bound.
inline Status check_min_period(std::size_t period, std::size_t minimum, const char* message) {
    if (period < minimum) return CoreError::invalid_period(message);
    if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    return std::nullopt;
}

}  // namespace brenzo::core
