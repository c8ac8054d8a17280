// HIGHPASS: the two-pole high-pass on a value series. A result that overflows
// is answered as it is.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/cycles/cycle_filters.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Highpass : FilteredSeries<HighpassFilter> {
    std::size_t length = 48;

    static Result<Highpass> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Highpass{{HighpassFilter(static_cast<double>(period)), std::nullopt}, period};
    }
    std::size_t period() const { return length; }
};

}  // namespace brenzo::core
