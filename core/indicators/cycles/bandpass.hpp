// BANDPASS: a two-pole band-pass tuned to the cycle length `period`, its width
// set by `bandwidth` in (0, 1).
#pragma once
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/indicators/cycles/cycle_filters.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Bandpass : FilteredSeries<BandPassCore> {
    std::size_t length = 20;
    double width = 0.3;

    static Result<Bandpass> create(std::size_t period, double bandwidth) {
        // Tested before the bandwidth, so a call with both arguments wrong reports the period; it
        // also keeps zero out of the divisions below.
        if (Status e = check_period(period)) return *e;
        if (!is_finite(bandwidth) || !(bandwidth > 0.0) || !(bandwidth < 1.0))
            return CoreError::invalid_parameter("bandpass bandwidth must be in (0, 1)");
        const double p = static_cast<double>(period);
        // The first argument is the angle 2 * TWO_PI * bandwidth / period: period 20 and bandwidth
        // 0.3 give about 0.1885. The filter starts without history and `last` empty.
        return Bandpass{{BandPassCore((12.566370614359172 * bandwidth) / p, p), std::nullopt}, period, bandwidth};
    }
    std::tuple<std::size_t, double> params() const { return {length, width}; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
