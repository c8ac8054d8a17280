// The period rules shared by the classes: the zero test of several periods
// at once, the window limit of several sizes at once, and the window rule of
// classes with a minimum length of their own.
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

// The MAX_PERIOD error when any of the sizes is above the window limit (the
// zero test is the caller's, in its own order).
template <class... P>
Status check_window_limits(P... sizes) {
    if (((sizes > MAX_PERIOD) || ...)) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    return std::nullopt;
}

// Whether a table of rows x cols elements stays within the memory of one
// MAX_PERIOD window (MAX_PERIOD elements), tested without forming a product
// that could wrap.
inline bool fits_window_memory(std::size_t rows, std::size_t cols) {
    return rows == 0 || cols <= MAX_PERIOD / rows;
}

// Below the minimum (zero included) the class's message, then the MAX_PERIOD
// bound.
inline Status check_min_period(std::size_t period, std::size_t minimum, const char* message) {
    if (period < minimum) return CoreError::invalid_period(message);
    if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    return std::nullopt;
}

}  // namespace brenzo::core
