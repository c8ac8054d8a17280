// The window rule of classes with a minimum length of their own: below the
// minimum (zero included) the class's message, then the MAX_PERIOD bound.
#pragma once
#include <cstddef>

#include "core/ohlcv.hpp"

namespace brenzo::core {

inline Status check_min_period(std::size_t period, std::size_t minimum, const char* message) {
    if (period < minimum) return CoreError::invalid_period(message);
    if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    return std::nullopt;
}

}  // namespace brenzo::core
