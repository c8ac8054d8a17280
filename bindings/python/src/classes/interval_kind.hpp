// A kline `interval` argument: taken by the `u8` kind (an integer of 0 ..= 255,
// True counting as 1; a non-integer is a TypeError, a value outside the range
// an OverflowError), then checked here once every argument is converted: a
// code of 16 ..= 255 is a ValueError of its own, without a data-error prefix.
#pragma once
#include <cstdint>
#include <optional>

#include "data/interval.hpp"
#include "frame/py.hpp"

namespace brenzo::py {

inline data::Interval interval_argument(std::uint8_t code) {
    const std::optional<data::Interval> i = data::interval_from_code(code);
    if (!i) raise(PyExc_ValueError, data::UNKNOWN_INTERVAL_MESSAGE);
    return *i;
}

}  // namespace brenzo::py
